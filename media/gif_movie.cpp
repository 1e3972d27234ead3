#include "media/gif_movie.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kristall::media {

namespace {

constexpr int GREY_LEVELS = static_cast<int>(GifMovie::INDEX_COUNT);
constexpr int COLOUR_RESOLUTION_BITS = 8;
constexpr int BACKGROUND_INDEX = 0;

// The NETSCAPE2.0 application extension: its 11-byte name, then a sub-block of sub-block id 1
// and a little-endian loop count, 0 meaning forever.
constexpr std::array<GifByteType, 11> LOOP_EXTENSION_NAME{'N', 'E', 'T', 'S', 'C', 'A',
                                                          'P', 'E', '2', '.', '0'};
constexpr std::array<GifByteType, 3> LOOP_FOREVER{1, 0, 0};

// Bytes of a graphic control extension's body.
constexpr std::size_t CONTROL_EXTENSION_BYTES = 4;

constexpr PixelRect WHOLE_PICTURE{0, 0, Picture::SIDE, Picture::SIDE};
constexpr PixelRect FIRST_PIXEL{0, 0, 1, 1};
// The index of the free field's white, the commonest pixel of a picture at a run's start.
constexpr int FREE_FIELD_INDEX = 255;

PixelRect clippedToPicture(const PixelRect& rect) {
    return {std::max(rect.left, WHOLE_PICTURE.left), std::max(rect.top, WHOLE_PICTURE.top),
            std::min(rect.right, WHOLE_PICTURE.right), std::min(rect.bottom, WHOLE_PICTURE.bottom)};
}

// The colour table index of a pixel: its blue byte, which for a grey is its grey level.
GifPixelType indexOf(Pixel pixel) { return static_cast<GifPixelType>(pixel & 0xFFU); }

// The transparent index when a frame's changed pixels leave it free: a grey that no picture of
// the field has (its frame is 0, its free cells 255, its crystals 25 to 224).
constexpr int PREFERRED_TRANSPARENT_INDEX = 1;

// The most bytes of one sub-block of image data.
constexpr std::size_t MAX_SUB_BLOCK_BYTES = 255;

// Pixels compared at once while looking for changes.
constexpr std::int32_t COMPARED_CHUNK = 16;

// Whether the indices of COMPARED_CHUNK pixels differ from those shown. Only frames given a
// rectangle, and the first frame after a run start, compare pixels this way: frames given their
// painted pixels look at those alone. SSE2 intrinsics here measured no faster than this plain
// loop (100 runs cut after 10 steps, each start comparing the whole picture: 0.166 s of
// processor time with them, 0.158 s without), so the compiler is left to vectorise it.
bool chunkDiffers(const Pixel* pixels, const std::uint8_t* shown) {
    std::uint32_t difference = 0;
    for (std::int32_t i = 0; i < COMPARED_CHUNK; ++i) {
        difference |= (pixels[i] ^ shown[i]) & 0xFFU;
    }
    return difference != 0;
}

// An index that no changed pixel uses, the preferred one if it is free; NO_TRANSPARENT_COLOR
// when every index is used.
int unusedIndex(const std::array<bool, GifMovie::INDEX_COUNT>& used) {
    if (!used[PREFERRED_TRANSPARENT_INDEX]) {
        return PREFERRED_TRANSPARENT_INDEX;
    }
    const auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? NO_TRANSPARENT_COLOR : static_cast<int>(free - used.begin());
}

} // namespace

// Why a coder of its own: giflib's EGifPutLine codes every pixel of a frame's rectangle, and a
// movie of a default run coded by it, a frame after every step, took 25 times the processor time
// of the run itself (every 10th step: 3.9 times), where the movie with this coder takes 2.3
// times (1.6): kristall_bench_movie, side by side. The bytes are the same; the movie's tests
// hold them to giflib's own output.
//
// GIF's variable-length LZW with a short cut for runs of one index, the run index. A run of n
// pixels of it costs one step per code written, about sqrt(2n) of them, instead of one per
// pixel: the strings of the run index alone are kept apart from the hash table, by length, and
// as they are only ever made one longer than the longest there is, every length up to that
// longest one has its code. Any other string followed by the run index is found in a plain
// table by its code, without hashing.
//
// The codes follow the GIF rules as giflib writes them: a clear code first, 8-bit pixels, codes
// of 9 to 12 bits, one bit wider as soon as the next code to assign no longer fits, and a clear
// code instead of assigning code 4095. The codes packed into bytes are kept until the frame is
// taken, at most two bytes per pixel.
class GifMovie::LzwCoder {
public:
    LzwCoder()
        : bytes_(2 * static_cast<std::size_t>(CELL_COUNT) + TRAILING_BYTES)
        , table_(HASH_SLOTS, EMPTY) {
        withRunIndex_.fill(NONE);
    }

    // Starts a frame whose runs are of runIndex; NO_RUN_INDEX when it has none.
    void begin(int runIndex) {
        byteCount_ = 0;
        bits_ = 0;
        bitCount_ = 0;
        current_ = NONE;
        currentRun_ = 0;
        runIndex_ = runIndex;
        restart();
        put(CLEAR_CODE);
    }

    void pixel(std::uint8_t index) {
        if (index == runIndex_) {
            run(1);
            return;
        }
        if (current_ == NONE) {
            current_ = index;
            return;
        }
        const std::uint32_t key = keyOf(current_, index);
        const std::size_t slot = find(key);
        if (table_[slot] != EMPTY) {
            current_ = static_cast<std::uint16_t>(table_[slot] & LAST_CODE);
            currentRun_ = 0;
            return;
        }
        put(current_);
        if (assignable()) {
            table_[slot] = key << MAX_CODE_BITS | nextCode_;
            filledSlots_[filledCount_++] = static_cast<std::uint16_t>(slot);
            assigned();
        }
        current_ = index;
        currentRun_ = 0;
    }

    // count pixels of the run index.
    void run(std::size_t count) {
        while (count > 0) {
            if (current_ == NONE) {
                startRun();
                --count;
                continue;
            }
            if (currentRun_ == 0) {
                pixelAfterOthers();
                --count;
                continue;
            }
            const std::size_t extension = std::min(count, longestRun_ - currentRun_);
            currentRun_ += extension;
            count -= extension;
            current_ = runCodes_[currentRun_];
            if (count == 0) {
                break;
            }
            put(current_);
            if (assignable()) {
                longestRun_ = currentRun_ + 1;
                runCodes_[longestRun_] = nextCode_;
                assigned();
            }
            startRun();
            --count;
        }
    }

    // Ends the frame; the bytes are then bytes()[0, byteCount()).
    void end() {
        if (current_ != NONE) {
            put(current_);
        }
        put(END_CODE);
        if (bitCount_ > 0) {
            bytes_[byteCount_++] = static_cast<std::uint8_t>(bits_);
        }
    }

    const std::uint8_t* bytes() const { return bytes_.data(); }
    std::size_t byteCount() const { return byteCount_; }

    static constexpr int NO_RUN_INDEX = -1;

private:
    static constexpr int MIN_CODE_BITS = 8;
    static constexpr std::uint16_t CLEAR_CODE = 1U << MIN_CODE_BITS;
    static constexpr std::uint16_t END_CODE = CLEAR_CODE + 1;
    static constexpr std::uint16_t FIRST_FREE_CODE = END_CODE + 1;
    static constexpr int MAX_CODE_BITS = 12;
    // The decoder's table would be full after this code: a clear code takes its place.
    static constexpr std::uint16_t LAST_CODE = (1U << MAX_CODE_BITS) - 1;
    static constexpr std::uint16_t NONE = 0xFFFF;
    // At most LAST_CODE strings at a load of a half or less.
    static constexpr std::size_t HASH_SLOTS = 8192;
    static constexpr int HASH_SHIFT = 32 - 13;
    static constexpr std::uint32_t HASH_FACTOR = 2654435761U;
    // The last code's bits and the end code.
    static constexpr std::size_t TRAILING_BYTES = 16;

    // A slot of the hash table holds a string's key (20 bits) above its code (12 bits); no
    // string has code 0, so 0 is an empty slot. At four bytes a slot the table is a third of
    // what a key, a code and a mark of its age would take, and fewer cache lines to fetch.
    static constexpr std::uint32_t EMPTY = 0;

    static std::uint32_t keyOf(std::uint16_t prefix, std::uint8_t index) {
        return std::uint32_t{prefix} << MIN_CODE_BITS | index;
    }

    // The slot holding key, or the empty slot where it belongs.
    std::size_t find(std::uint32_t key) const {
        std::size_t slot = (key * HASH_FACTOR) >> HASH_SHIFT;
        while (table_[slot] != EMPTY && table_[slot] >> MAX_CODE_BITS != key) {
            slot = (slot + 1) & (HASH_SLOTS - 1);
        }
        return slot;
    }

    void startRun() {
        current_ = static_cast<std::uint16_t>(runIndex_);
        currentRun_ = 1;
    }

    // One pixel of the run index after a string that is not a run of it.
    void pixelAfterOthers() {
        const std::uint16_t extended = withRunIndex_[current_];
        if (extended != NONE) {
            current_ = extended;
            return;
        }
        const std::uint16_t prefix = current_;
        put(current_);
        if (assignable()) {
            withRunIndex_[prefix] = nextCode_;
            assigned();
        }
        startRun();
    }

    // Whether the next code may be assigned; if not, a clear code is written and the table
    // starts over.
    bool assignable() {
        if (nextCode_ < LAST_CODE) {
            return true;
        }
        put(CLEAR_CODE);
        restart();
        return false;
    }

    void assigned() {
        ++nextCode_;
        if (nextCode_ > (1U << codeBits_) && codeBits_ < MAX_CODE_BITS) {
            ++codeBits_;
        }
    }

    // Empties only what was filled since the last restart: a frame of few changes fills
    // little. Every string with a run-index extension has a code below nextCode_.
    void restart() {
        for (std::size_t filled = 0; filled < filledCount_; ++filled) {
            table_[filledSlots_[filled]] = EMPTY;
        }
        filledCount_ = 0;
        std::fill_n(withRunIndex_.begin(), nextCode_, NONE);
        nextCode_ = FIRST_FREE_CODE;
        codeBits_ = MIN_CODE_BITS + 1;
        longestRun_ = 1;
        if (runIndex_ != NO_RUN_INDEX) {
            runCodes_[1] = static_cast<std::uint16_t>(runIndex_);
        }
    }

    void put(std::uint16_t code) {
        bits_ |= std::uint64_t{code} << bitCount_;
        bitCount_ += codeBits_;
        while (bitCount_ >= 8) {
            bytes_[byteCount_++] = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t byteCount_ = 0;
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;
    int codeBits_ = MIN_CODE_BITS + 1;
    std::uint16_t nextCode_ = FIRST_FREE_CODE;
    std::uint16_t current_ = NONE;
    std::size_t currentRun_ = 0;
    int runIndex_ = NO_RUN_INDEX;
    std::size_t longestRun_ = 1;
    std::vector<std::uint32_t> table_;
    // The slots filled since the last restart, one per code at most.
    std::array<std::uint16_t, LAST_CODE + 1> filledSlots_{};
    std::size_t filledCount_ = 0;
    std::array<std::uint16_t, LAST_CODE + 1> runCodes_{};
    // The code of each string followed by one pixel of the run index, if it has one; strings of
    // the run index alone are in runCodes_ instead.
    std::array<std::uint16_t, LAST_CODE + 1> withRunIndex_{};
};

GifMovie::GifMovie(ByteSink sink, int frameCentiseconds)
    : sink_(std::move(sink))
    , frameCentiseconds_(std::clamp(frameCentiseconds, 0, MAX_FRAME_CENTISECONDS))
    , output_(OUTPUT_BUFFER_BYTES)
    , shown_(static_cast<std::size_t>(CELL_COUNT))
    , changedOffsets_(static_cast<std::size_t>(CELL_COUNT))
    , changedIndices_(static_cast<std::size_t>(CELL_COUNT))
    , coder_(std::make_unique<LzwCoder>()) {}

GifMovie::~GifMovie() {
    if (gif_ != nullptr) {
        // Only frees giflib's memory: the trailer it writes is dropped.
        discarding_ = true;
        EGifCloseFile(gif_, nullptr);
    }
}

int GifMovie::writeToBuffer(GifFileType* gif, const std::uint8_t* bytes, int size) {
    auto& movie = *static_cast<GifMovie*>(gif->UserData);
    if (movie.discarding_) {
        return size;
    }
    // giflib does not check every write it makes: after a refusal the sink hears nothing more.
    if (movie.failed_) {
        return 0;
    }
    auto remaining = static_cast<std::size_t>(size);
    while (remaining > 0) {
        if (movie.outputSize_ == movie.output_.size() && !movie.flush()) {
            // A short count is how giflib learns that the output failed.
            return 0;
        }
        const std::size_t chunk = std::min(remaining, movie.output_.size() - movie.outputSize_);
        std::memcpy(movie.output_.data() + movie.outputSize_, bytes, chunk);
        movie.outputSize_ += chunk;
        bytes += chunk;
        remaining -= chunk;
    }
    return size;
}

bool GifMovie::flush() {
    if (outputSize_ == 0) {
        return true;
    }
    if (!sink_(output_.data(), outputSize_)) {
        return fail("the output could not be written");
    }
    outputSize_ = 0;
    return true;
}

bool GifMovie::fail(std::string reason) {
    if (!failed_) {
        failed_ = true;
        error_ = std::move(reason);
    }
    return false;
}

bool GifMovie::failWithGifError(const char* what) {
    // A refusing sink is the first cause; giflib only reports it as a failed write.
    if (failed_) {
        return false;
    }
    const char* detail = GifErrorString(gif_->Error);
    return fail(std::string(what) + ": " + (detail != nullptr ? detail : "unknown giflib error"));
}

bool GifMovie::begin() {
    int openError = 0;
    gif_ = EGifOpen(this, &GifMovie::writeToBuffer, &openError);
    if (gif_ == nullptr) {
        const char* detail = GifErrorString(openError);
        return fail(std::string("the GIF could not be started: ") +
                    (detail != nullptr ? detail : "unknown giflib error"));
    }
    // The graphic control and application extensions need GIF 89a.
    EGifSetGifVersion(gif_, true);

    std::array<GifColorType, GREY_LEVELS> greys{};
    for (int grey = 0; grey < GREY_LEVELS; ++grey) {
        const auto level = static_cast<GifByteType>(grey);
        greys[static_cast<std::size_t>(grey)] = {level, level, level};
    }
    ColorMapObject* colourTable = GifMakeMapObject(GREY_LEVELS, greys.data());
    if (colourTable == nullptr) {
        return fail("the GIF's colour table could not be made");
    }
    // giflib keeps its own copy of the table.
    const int screen = EGifPutScreenDesc(gif_, Picture::SIDE, Picture::SIDE, COLOUR_RESOLUTION_BITS,
                                         BACKGROUND_INDEX, colourTable);
    GifFreeMapObject(colourTable);
    if (screen != GIF_OK) {
        return failWithGifError("the GIF's screen could not be written");
    }

    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, static_cast<int>(LOOP_EXTENSION_NAME.size()),
                              LOOP_EXTENSION_NAME.data()) != GIF_OK ||
        EGifPutExtensionBlock(gif_, static_cast<int>(LOOP_FOREVER.size()), LOOP_FOREVER.data()) !=
            GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK) {
        return failWithGifError("the GIF's loop could not be written");
    }
    return true;
}

void GifMovie::takeIfChanged(const Picture& picture, std::int32_t x, std::int32_t y,
                             Changes& changes) {
    const std::size_t offset = Picture::offset(x, y);
    const GifPixelType index = indexOf(picture.data()[offset]);
    if (index == shown_[offset]) {
        return;
    }
    shown_[offset] = index;
    changedOffsets_[changedCount_] = static_cast<std::uint32_t>(offset);
    changedIndices_[changedCount_] = index;
    ++changedCount_;
    changes.indexUsed[index] = true;
    changes.left = std::min(changes.left, x);
    changes.right = std::max(changes.right, x + 1);
    changes.top = std::min(changes.top, y);
    changes.bottom = y + 1;
}

GifMovie::Changes GifMovie::collectChanges(const Picture& picture, const PixelRect& area) {
    Changes changes;
    changedCount_ = 0;
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        const std::size_t rowStart = Picture::offset(0, y);
        const Pixel* pixels = picture.data() + rowStart;
        const std::uint8_t* shown = shown_.data() + rowStart;
        // Most pixels are unchanged: a whole chunk is compared at once and only a chunk with a
        // difference is looked at pixel by pixel.
        std::int32_t x = area.left;
        for (; x + COMPARED_CHUNK <= area.right; x += COMPARED_CHUNK) {
            if (chunkDiffers(pixels + x, shown + x)) {
                for (std::int32_t inChunk = x; inChunk < x + COMPARED_CHUNK; ++inChunk) {
                    takeIfChanged(picture, inChunk, y, changes);
                }
            }
        }
        for (; x < area.right; ++x) {
            takeIfChanged(picture, x, y, changes);
        }
    }
    return changes;
}

GifMovie::Changes GifMovie::collectPainted(const Picture& picture, PaintedPixels& painted) {
    Changes changes;
    changedCount_ = 0;
    painted.takeEach(
        [&](std::int32_t x, std::int32_t y) { takeIfChanged(picture, x, y, changes); });
    return changes;
}

bool GifMovie::startFrame(const PixelRect& area, int transparentIndex) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = frameCentiseconds_;
    control.TransparentColor = transparentIndex;
    std::array<GifByteType, CONTROL_EXTENSION_BYTES> controlBytes{};
    EGifGCBToExtension(&control, controlBytes.data());
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlBytes.size()),
                         controlBytes.data()) != GIF_OK) {
        return failWithGifError("a frame's timing could not be written");
    }
    if (EGifPutImageDesc(gif_, area.left, area.top, area.width(), area.height(), false, nullptr) !=
        GIF_OK) {
        return failWithGifError("a frame could not be started");
    }
    return true;
}

bool GifMovie::putOpaqueFrame(const Picture& picture, const PixelRect& area) {
    if (!startFrame(area, NO_TRANSPARENT_COLOR)) {
        return false;
    }
    // A whole picture is mostly the free field: its long stretches go through the coder's short
    // cut for runs.
    coder_->begin(FREE_FIELD_INDEX);
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        const std::size_t rowStart = Picture::offset(area.left, y);
        const std::size_t rowEnd = rowStart + static_cast<std::size_t>(area.width());
        for (std::size_t offset = rowStart; offset < rowEnd; ++offset) {
            const GifPixelType index = indexOf(picture.data()[offset]);
            shown_[offset] = index;
            coder_->pixel(index);
        }
    }
    coder_->end();
    return putCodes();
}

bool GifMovie::putChangedFrame(const PixelRect& area, std::uint8_t transparentIndex) {
    if (!startFrame(area, transparentIndex)) {
        return false;
    }
    coder_->begin(transparentIndex);
    const auto width = static_cast<std::size_t>(area.width());
    std::size_t position = 0; // pixels of the frame written, row by row
    for (std::size_t change = 0; change < changedCount_; ++change) {
        const std::size_t offset = changedOffsets_[change];
        const std::size_t x = offset % Picture::SIDE - static_cast<std::size_t>(area.left);
        const std::size_t y = offset / Picture::SIDE - static_cast<std::size_t>(area.top);
        const std::size_t changedPosition = y * width + x;
        coder_->run(changedPosition - position);
        coder_->pixel(changedIndices_[change]);
        position = changedPosition + 1;
    }
    coder_->run(width * static_cast<std::size_t>(area.height()) - position);
    coder_->end();
    return putCodes();
}

bool GifMovie::putCodes() {
    // giflib has written the code size; the codes follow in sub-blocks of a length byte and at
    // most 255 bytes.
    std::array<GifByteType, MAX_SUB_BLOCK_BYTES + 1> block{};
    const std::uint8_t* codes = coder_->bytes();
    const std::size_t size = coder_->byteCount();
    for (std::size_t start = 0; start < size; start += MAX_SUB_BLOCK_BYTES) {
        const std::size_t length = std::min(MAX_SUB_BLOCK_BYTES, size - start);
        block[0] = static_cast<GifByteType>(length);
        std::memcpy(block.data() + 1, codes + start, length);
        if (EGifPutCodeNext(gif_, block.data()) != GIF_OK) {
            return failWithGifError("a frame could not be written");
        }
    }
    if (EGifPutCodeNext(gif_, nullptr) != GIF_OK) {
        return failWithGifError("a frame could not be ended");
    }
    return true;
}

bool GifMovie::readyForFrame() {
    if (failed_) {
        return false;
    }
    if (finished_) {
        return fail("a frame was added after the movie was finished");
    }
    return gif_ != nullptr || begin();
}

bool GifMovie::counted(bool written) {
    if (written) {
        ++frameCount_;
    }
    return written;
}

bool GifMovie::addFrame(const Picture& picture, PixelRect changed) {
    if (!readyForFrame()) {
        return false;
    }
    if (frameCount_ == 0) {
        return counted(putOpaqueFrame(picture, WHOLE_PICTURE));
    }
    return putChanges(picture, collectChanges(picture, clippedToPicture(changed)));
}

bool GifMovie::addFrame(const Picture& picture, PaintedPixels& painted) {
    if (frameCount_ == 0 || painted.all()) {
        painted.clear();
        return addFrame(picture, WHOLE_PICTURE);
    }
    if (!readyForFrame()) {
        return false;
    }
    return putChanges(picture, collectPainted(picture, painted));
}

bool GifMovie::putChanges(const Picture& picture, const Changes& changes) {
    const PixelRect bounds = changes.bounds();
    const int transparent = unusedIndex(changes.indexUsed);
    if (bounds.empty()) {
        return counted(putChangedFrame(FIRST_PIXEL, static_cast<std::uint8_t>(transparent)));
    }
    if (transparent == NO_TRANSPARENT_COLOR) {
        // Every index is taken by some changed pixel: the rectangle is written as it is, which
        // for its unchanged pixels is what is shown already.
        return counted(putOpaqueFrame(picture, bounds));
    }
    return counted(putChangedFrame(bounds, static_cast<std::uint8_t>(transparent)));
}

bool GifMovie::finish() {
    if (failed_) {
        return false;
    }
    if (finished_) {
        return fail("the movie was finished twice");
    }
    finished_ = true;
    if (gif_ == nullptr && !begin()) {
        return false;
    }
    // EGifCloseFile frees the file whatever happens and does not report a failed trailer
    // write; writeToBuffer records that one in failed_.
    int closeError = 0;
    const int closed = EGifCloseFile(std::exchange(gif_, nullptr), &closeError);
    if (failed_) {
        return false;
    }
    if (closed != GIF_OK) {
        const char* detail = GifErrorString(closeError);
        return fail(std::string("the GIF could not be ended: ") +
                    (detail != nullptr ? detail : "unknown giflib error"));
    }
    return flush();
}

} // namespace kristall::media
