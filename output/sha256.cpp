/*
 * Computes a SHA-256 digest from data that arrives in pieces of any length. add() gathers bytes
 * into 64-byte blocks, and compressBlock() folds each full block into state_, so between calls
 * pending_ holds fewer than 64 bytes. hexDigest() sends the padding and the length through add()
 * as well, which changes state_ and makes it the last call on an object.
 */
#include "output/sha256.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kristall::output {

namespace {

constexpr std::size_t BLOCK_BYTES = 64;
constexpr std::size_t LENGTH_BYTES = 8;

constexpr std::array<std::uint32_t, 8> INITIAL_STATE{
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::array<std::uint32_t, 64> ROUND_CONSTANTS{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would not
// fit a signed int. The bytes 61 62 63 80 give 0x61626380 on any processor.
std::uint32_t bigEndianWord(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

} // namespace

Sha256::Sha256()
    : state_(INITIAL_STATE) {}

void Sha256::compressBlock(const std::uint8_t* block) {
    std::array<std::uint32_t, 64> schedule{};
    for (std::size_t i = 0; i < 16; ++i) {
        schedule[i] = bigEndianWord(block + 4 * i);
    }
    // Each later word reads words up to 16 places back, so the block's own 16 must be in place
    // first.
    for (std::size_t i = 16; i < schedule.size(); ++i) {
        const std::uint32_t s0 = std::rotr(schedule[i - 15], 7) ^ std::rotr(schedule[i - 15], 18) ^
                                 (schedule[i - 15] >> 3);
        const std::uint32_t s1 = std::rotr(schedule[i - 2], 17) ^ std::rotr(schedule[i - 2], 19) ^
                                 (schedule[i - 2] >> 10);
        schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = state_;
    for (std::size_t i = 0; i < schedule.size(); ++i) {
        const std::uint32_t sum1 = std::rotr(v[4], 6) ^ std::rotr(v[4], 11) ^ std::rotr(v[4], 25);
        const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const std::uint32_t first = v[7] + sum1 + choice + ROUND_CONSTANTS[i] + schedule[i];
        const std::uint32_t sum0 = std::rotr(v[0], 2) ^ std::rotr(v[0], 13) ^ std::rotr(v[0], 22);
        const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        const std::uint32_t second = sum0 + majority;
        // Moves the words along from the last to the first, so each is read before it is
        // overwritten; first and second were computed from the old values.
        v[7] = v[6];
        v[6] = v[5];
        v[5] = v[4];
        v[4] = v[3] + first;
        v[3] = v[2];
        v[2] = v[1];
        v[1] = v[0];
        v[0] = first + second;
    }
    for (std::size_t i = 0; i < state_.size(); ++i) {
        // Adding to the earlier state, modulo 2^32, chains this block to those before it.
        state_[i] += v[i];
    }
}

void Sha256::add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    totalBytes_ += size;
    // With 40 bytes pending, an add of 100 takes 24 to fill the block, compresses the next 64
    // straight from the caller's memory and leaves 12 pending.
    if (pendingSize_ > 0) {
        const std::size_t taken = std::min(size, BLOCK_BYTES - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, bytes, taken);
        pendingSize_ += taken;
        bytes += taken;
        size -= taken;
        if (pendingSize_ < BLOCK_BYTES) {
            return;
        }
        compressBlock(pending_.data());
        pendingSize_ = 0;
    }
    for (; size >= BLOCK_BYTES; bytes += BLOCK_BYTES, size -= BLOCK_BYTES) {
        compressBlock(bytes);
    }
    if (size > 0) {
        std::memcpy(pending_.data(), bytes, size);
    }
    pendingSize_ = size;
}

std::string Sha256::hexDigest() {
    // The message, a one bit, zeros up to 8 bytes short of a block's end, and its length in bits.
    const std::uint64_t totalBits = totalBytes_ * 8;
    const std::uint8_t one = 0x80;
    // The padding raises totalBytes_ too, so totalBits had to be taken before this.
    add(&one, 1);
    const std::uint8_t zero = 0;
    // When 56 or more bytes are already pending, the zeros run through the block's end and into
    // another: 60 message bytes become 61, three zeros complete that block, and 56 more follow.
    while (pendingSize_ != BLOCK_BYTES - LENGTH_BYTES) {
        add(&zero, 1);
    }
    std::array<std::uint8_t, LENGTH_BYTES> length{};
    for (std::size_t i = 0; i < LENGTH_BYTES; ++i) {
        // Highest byte first: a 3-byte message has 24 bits, so the last byte is 0x18 and the
        // others are 0.
        length[i] = static_cast<std::uint8_t>(totalBits >> (8 * (LENGTH_BYTES - 1 - i)));
    }
    add(length.data(), length.size());

    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * 4 * state_.size());
    for (const std::uint32_t word : state_) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            text += DIGITS[(word >> shift) & 0xF];
        }
    }
    return text;
}

} // namespace kristall::output
