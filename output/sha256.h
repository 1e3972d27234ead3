#pragma once

// SHA-256 (FIPS 180-4), fed in pieces: the digest of the outputs that a manifest records and
// kristall-report checks.
//
// Written here rather than taken from OpenSSL's libcrypto: linking libcrypto made every start of
// kristall-run load and relocate it (about 3 million more instructions in the dynamic loader and
// 125 more page faults, measured with callgrind and GNU time), which raised the processor time
// of a one-step command from 13.8 to 17.5 ms, although only --manifest needs a digest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kristall::output {

class Sha256 {
public:
    Sha256();

    void add(const void* data, std::size_t size);
    // The digest of everything added, as 64 lower-case hexadecimal digits. Ends the digest: add
    // nothing after it.
    std::string hexDigest();

private:
    void compressBlock(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

} // namespace kristall::output
