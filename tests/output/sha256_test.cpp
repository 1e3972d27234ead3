// SHA-256 against the published test vectors and against itself fed in pieces of every size
// around a block's edge, where the padding and the pending bytes can go wrong.

#include "output/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace kristall::output {
namespace {

// Feeds the message in a single add() call, which makes it the yardstick for the pieces below.
std::string digestOf(const std::string& text) {
    Sha256 digest;
    digest.add(text.data(), text.size());
    return digest.hexDigest();
}

struct Vector {
    std::string message;
    const char* digest;
};

TEST(Sha256, GivesThePublishedDigests) {
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "m"
         "nopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& vector : vectors) {
        EXPECT_EQ(digestOf(vector.message), vector.digest) << vector.message.size() << " bytes";
    }
}

TEST(Sha256, GivesTheSameDigestWhateverThePieces) {
    std::string message;
    for (int i = 0; i < 300; ++i) {
        // The cast keeps the low byte: i = 36 gives 255 and i = 37 gives 262, kept as 6. As 7 is
        // odd, the bytes repeat only after 256, so neighbouring blocks differ.
        message += static_cast<char>(i * 7 + 3);
    }
    // Padding adds one byte and an eight-byte length: 55 + 9 fills a block of 64, while 56 spills
    // into another, and 119 and 120 do the same at 128.
    for (std::size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
        const std::string whole = message.substr(0, length);
        // Reaches past 64, so pieces smaller than a block, equal to it and larger occur. For
        // length 0 the inner loop does not run, and a digest without add() must match one given
        // zero bytes.
        for (std::size_t piece = 1; piece <= 70; ++piece) {
            Sha256 digest;
            for (std::size_t at = 0; at < whole.size(); at += piece) {
                const std::string part = whole.substr(at, piece);
                digest.add(part.data(), part.size());
            }
            EXPECT_EQ(digest.hexDigest(), digestOf(whole)) << length << " bytes in " << piece;
        }
    }
}

} // namespace
} // namespace kristall::output
