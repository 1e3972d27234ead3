#pragma once

// GIF's variable-length LZW coder for the frames of a movie, with a short cut for runs of one
// index.

#include "simulation/field_memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kristall::media {

// Why a coder of its own: giflib's EGifPutLine codes every pixel of a frame's rectangle, and a
// movie of a default run coded by it, a frame after every step, took 25 times the processor time
// of the run itself (every 10th step: 3.9 times). The bytes are the same; the movie's tests hold
// them to giflib's own output.
//
// The codes follow the GIF rules as giflib writes them: a clear code first, 8-bit pixels, codes
// of 9 to 12 bits, one bit wider as soon as the next code to assign no longer fits, and a clear
// code instead of assigning code 4095. The codes packed into bytes are kept until the frame is
// taken, at most two bytes per pixel (a code of 12 bits at most for each pixel and the clear
// codes between).
//
// A frame's pixels are fed as runs of one index, the run index, and single pixels of the other
// indices. A run of n pixels costs one step per code written, not one per pixel:
// - The strings of the run index alone are kept apart, by length; they are only ever made one
//   longer than the longest there is, so every length up to that longest one has its code.
// - A string that ends in another index followed by k pixels of the run index is found by k
//   alone: those strings too are only ever made one longer than the longest, so for each such
//   string its chain of run extensions is known by its length and its last code. A frame of
//   changes drawn after every step consists mostly of a few changed pixels followed by a long
//   run; walking those chains pixel by pixel through a table of extensions took 75 % of the
//   coder's time (kristall_bench_movie, a frame after every step).
// - Any other string is found in a hash table by its code and the next index.
class GifLzwCoder {
public:
    // A coder of frames of at most maxPixels pixels.
    explicit GifLzwCoder(std::size_t maxPixels);

    // Codes one frame whose runs are of runIndex. feed(frame) hands the frame's pixels in order
    // to frame.run(count) and frame.pixel(index), the latter never with the run index. Afterwards
    // the frame's bytes are bytes()[0, byteCount()).
    template <class Feed> void code(std::uint8_t runIndex, Feed&& feed);

    const std::uint8_t* bytes() const { return bytes_.data(); }
    std::size_t byteCount() const { return byteCount_; }

private:
    static constexpr unsigned MIN_CODE_BITS = 8;
    static constexpr unsigned CLEAR_CODE = 1U << MIN_CODE_BITS;
    static constexpr unsigned END_CODE = CLEAR_CODE + 1;
    static constexpr unsigned FIRST_FREE_CODE = END_CODE + 1;
    static constexpr unsigned MAX_CODE_BITS = 12;
    // The decoder's table would be full after this code: a clear code takes its place.
    static constexpr unsigned LAST_CODE = (1U << MAX_CODE_BITS) - 1;
    static constexpr unsigned CODE_COUNT = LAST_CODE + 1;
    static constexpr unsigned NONE = 0xFFFF;
    // At most LAST_CODE strings at a load of a half or less.
    static constexpr std::size_t HASH_SLOTS = 8192;
    static constexpr unsigned HASH_SHIFT = 32 - 13;
    static constexpr std::uint32_t HASH_FACTOR = 2654435761U;
    // Codes are packed into a 64-bit word and stored six bytes at a time, as one 8-byte store:
    // with at most 47 bits pending, a code of at most 12 bits always fits.
    static constexpr unsigned STORED_BITS = 48;
    static constexpr std::size_t STORE_BYTES = sizeof(std::uint64_t);
    // The last code's bits, the end code and the slack of the last store.
    static constexpr std::size_t TRAILING_BYTES = 16;

    // A slot of the hash table holds a string's key (20 bits) above its code (12 bits); no
    // string has code 0, so 0 is an empty slot. At four bytes a slot the table is a third of
    // what a key, a code and a mark of its age would take, and fewer cache lines to fetch.
    static constexpr std::uint32_t EMPTY = 0;

    class Frame;

    // Forgets every string made since the last restart: only what was filled is emptied, so a
    // frame of few changes costs little.
    void restart(unsigned usedCodes, std::size_t filledSlots);

    FieldVector<std::uint8_t> bytes_;
    std::size_t byteCount_ = 0;
    // What the last frame left to be emptied by the next restart.
    unsigned usedCodes_ = CODE_COUNT;
    std::size_t filledSlots_ = 0;

    std::vector<std::uint32_t> table_;
    // The slots filled since the last restart, one per code at most.
    std::array<std::uint16_t, CODE_COUNT> filled_{};
    // The code of the run index repeated n times, for n up to the longest such string.
    std::array<std::uint16_t, CODE_COUNT> runCodes_{};
    // For each string ending in another index than the run index: how many pixels of the run
    // index it has been extended by (its chain), and the code of the longest extension.
    std::array<std::uint16_t, CODE_COUNT> chainLength_{};
    std::array<std::uint16_t, CODE_COUNT> chainEnd_{};
    // For each string in a chain but its end, the code of the string one run pixel longer.
    std::array<std::uint16_t, CODE_COUNT> extended_{};
};

// The coding of one frame. Its state lives in this object, which code() keeps local and never
// lets escape: the compiler then holds it in registers, where as members of the coder every
// store of a code byte (which may alias anything) would force them to be reloaded. run() and
// pixel() are inlined by force for the same reason: called, run() took the frame's address and
// its state went back to memory (a frame after every step: the movie's cost fell from 0.49 to
// 0.46 of the run's with them inlined, kristall_bench_movie).
class GifLzwCoder::Frame {
public:
    Frame(GifLzwCoder& coder, std::uint8_t runIndex)
        : coder_(coder)
        , out_(coder.bytes_.data())
        , table_(coder.table_.data())
        , filled_(coder.filled_.data())
        , runCodes_(coder.runCodes_.data())
        , chainLength_(coder.chainLength_.data())
        , chainEnd_(coder.chainEnd_.data())
        , extended_(coder.extended_.data())
        , runIndex_(runIndex) {
        coder_.restart(coder_.usedCodes_, coder_.filledSlots_);
        startTables();
        put(CLEAR_CODE);
    }

    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // One pixel of an index other than the run index.
    [[gnu::always_inline]] void pixel(std::uint8_t index) {
        if (current_ == NONE) {
            startString(index);
            return;
        }
        const std::uint32_t key = current_ << MIN_CODE_BITS | index;
        std::size_t slot = (key * HASH_FACTOR) >> HASH_SHIFT;
        while (table_[slot] != EMPTY) {
            if (table_[slot] >> MAX_CODE_BITS == key) {
                startString(table_[slot] & LAST_CODE);
                return;
            }
            slot = (slot + 1) & (HASH_SLOTS - 1);
        }
        put(current_);
        if (assignable()) {
            table_[slot] = key << MAX_CODE_BITS | nextCode_;
            filled_[filledCount_++] = static_cast<std::uint16_t>(slot);
            assigned();
        }
        startString(index);
    }

    // count pixels of the run index.
    [[gnu::always_inline]] void run(std::size_t count) {
        while (count > 0) {
            if (currentRun_ > 0) {
                const std::size_t extension = std::min(count, longestRun_ - currentRun_);
                currentRun_ += extension;
                count -= extension;
                current_ = runCodes_[currentRun_];
                if (count == 0) {
                    return;
                }
                put(current_);
                if (assignable()) {
                    longestRun_ = currentRun_ + 1;
                    runCodes_[longestRun_] = static_cast<std::uint16_t>(nextCode_);
                    assigned();
                }
            } else if (current_ != NONE) {
                const std::size_t length = chainLength_[chain_];
                if (depth_ + count <= length) {
                    extendChain(depth_ + count, length);
                    return;
                }
                if (depth_ < length) {
                    count -= length - depth_;
                    depth_ = length;
                    current_ = chainEnd_[chain_];
                }
                put(current_);
                if (assignable()) {
                    extended_[current_] = static_cast<std::uint16_t>(nextCode_);
                    chainEnd_[chain_] = static_cast<std::uint16_t>(nextCode_);
                    chainLength_[chain_] = static_cast<std::uint16_t>(length + 1);
                    assigned();
                }
            }
            current_ = runIndex_;
            currentRun_ = 1;
            --count;
        }
    }

    void end() {
        if (current_ != NONE) {
            put(current_);
        }
        put(END_CODE);
        for (int pending = static_cast<int>(bitCount_); pending > 0; pending -= 8) {
            *out_++ = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
        }
        coder_.byteCount_ = static_cast<std::size_t>(out_ - coder_.bytes_.data());
        coder_.usedCodes_ = nextCode_;
        coder_.filledSlots_ = filledCount_;
    }

private:
    // The string of one pixel of index, or a string found by its code, that ends in an index
    // other than the run index: the start of its own chain.
    void startString(unsigned code) {
        current_ = code;
        currentRun_ = 0;
        chain_ = code;
        depth_ = 0;
    }

    // Moves along the current chain to depth, which it has.
    void extendChain(std::size_t depth, std::size_t length) {
        if (depth == length) {
            current_ = chainEnd_[chain_];
        } else {
            for (; depth_ < depth; ++depth_) {
                current_ = extended_[current_];
            }
        }
        depth_ = depth;
    }

    void startTables() {
        nextCode_ = FIRST_FREE_CODE;
        codeBits_ = MIN_CODE_BITS + 1;
        filledCount_ = 0;
        longestRun_ = 1;
        runCodes_[1] = static_cast<std::uint16_t>(runIndex_);
    }

    // Whether the next code may be assigned; if not, a clear code is written and the table
    // starts over.
    bool assignable() {
        if (nextCode_ < LAST_CODE) {
            return true;
        }
        put(CLEAR_CODE);
        coder_.restart(nextCode_, filledCount_);
        startTables();
        return false;
    }

    void assigned() {
        ++nextCode_;
        if (nextCode_ > (1U << codeBits_) && codeBits_ < MAX_CODE_BITS) {
            ++codeBits_;
        }
    }

    void put(unsigned code) {
        bits_ |= std::uint64_t{code} << bitCount_;
        bitCount_ += codeBits_;
        if (bitCount_ >= STORED_BITS) {
            std::memcpy(out_, &bits_, STORE_BYTES);
            out_ += STORED_BITS / 8;
            bits_ >>= STORED_BITS;
            bitCount_ -= STORED_BITS;
        }
    }

    GifLzwCoder& coder_;
    std::uint8_t* out_;
    std::uint32_t* table_;
    std::uint16_t* filled_;
    std::uint16_t* runCodes_;
    std::uint16_t* chainLength_;
    std::uint16_t* chainEnd_;
    std::uint16_t* extended_;
    unsigned runIndex_;
    std::uint64_t bits_ = 0;
    unsigned bitCount_ = 0;
    unsigned codeBits_ = MIN_CODE_BITS + 1;
    unsigned nextCode_ = FIRST_FREE_CODE;
    std::size_t filledCount_ = 0;
    // The string in hand: its code, NONE before the first pixel. Either the run index repeated
    // currentRun_ times, or (currentRun_ 0) the string chain_ extended by depth_ run pixels.
    unsigned current_ = NONE;
    std::size_t currentRun_ = 0;
    unsigned chain_ = NONE;
    std::size_t depth_ = 0;
    std::size_t longestRun_ = 1;
};

template <class Feed> void GifLzwCoder::code(std::uint8_t runIndex, Feed&& feed) {
    Frame frame(*this, runIndex);
    feed(frame);
    frame.end();
}

static_assert(std::endian::native == std::endian::little,
              "codes are stored as the low bytes of a 64-bit word");

} // namespace kristall::media
