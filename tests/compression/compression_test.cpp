// The compression room on its own: which compression a name asks for and the first bytes show,
// stretches compressed into members and frames and read back through files and pipes in pieces
// of every size, the same bytes for the same text, and damaged data refused with its reason.

#include "compression/compression.h"
#include "compression/compressor.h"
#include "compression/decompressing_source.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kristall::compression;

namespace {

constexpr Compression BOTH[] = {Compression::Gzip, Compression::Zstd};
constexpr Compression ALL[] = {Compression::None, Compression::Gzip, Compression::Zstd};

// Rows of a steps table as kristall-run writes them, from step first on.
std::string stepRows(int first, int count) {
    std::string rows;
    for (int step = first; step < first + count; ++step) {
        rows += "10,100,1,0,1," + std::to_string(step) + "," +
                std::to_string(step * step % 250001) + "," + std::to_string(1 + step / 5 % 100) +
                "," + std::to_string(step * 37 % 997) + "\n";
    }
    return rows;
}

const std::string HEADER = "speed,crystals,pause,seed,run,step,cells,seeded,front\n";

// How a test reads a file: through a pipe written in pieces of pipePiece bytes (0: from a
// regular file), in blocks of blockSize and into spaces of spaceSize bytes.
struct Reading {
    std::size_t pipePiece;
    std::size_t blockSize;
    std::size_t spaceSize;
};

constexpr Reading FROM_FILE{0, 64 << 10, 64 << 10};
// Every unit, line and magic crosses reads and blocks.
constexpr Reading IN_SMALL_PIECES{7, 5, 3};
constexpr Reading BYTE_BY_BYTE{1, 1, 1};
// Pieces that cross each other's ends, for texts too long to read a few bytes at a time.
constexpr Reading IN_ODD_PIECES{4093, 1000, 997};

// Texts that every compression carries unchanged, by what each is there for, and the smallest
// pieces each is read in.
struct Text {
    const char* name;
    std::string content;
    Reading pieces = IN_SMALL_PIECES;
};

std::vector<Text> texts() {
    std::string everyByte;
    for (int repeat = 0; repeat < 40; ++repeat) {
        for (int byte = 0; byte < 256; ++byte) {
            everyByte += static_cast<char>((byte * 7 + repeat) % 256);
        }
    }
    std::string megabyte = HEADER;
    for (int first = 0; megabyte.size() < (1 << 20); first += 1000) {
        megabyte += stepRows(first, 1000);
    }
    megabyte.resize(1 << 20);
    return {
        {"nothing", ""},
        {"one line", HEADER},
        {"a run's steps", HEADER + stepRows(0, 400)},
        {"a megabyte, cut inside a row", megabyte, IN_ODD_PIECES},
        {"every byte value", everyByte},
        {"no newline at the end", "a,b\n1,2"},
    };
}

std::string compressed(Compression compression, const std::vector<std::string>& stretches) {
    Compressor compressor(compression);
    std::string out;
    for (const std::string& stretch : stretches) {
        compressor.append(out, stretch);
    }
    return out;
}

std::string compressed(Compression compression, const std::string& text) {
    return compressed(compression, std::vector<std::string>{text});
}

struct Decoded {
    std::string content;
    std::string failure;
    Compression compression = Compression::None;
    std::uint64_t bytesRead = 0;
};

Decoded readAll(int fd, const Reading& reading) {
    Decoded decoded;
    DecompressingSource source(fd, reading.blockSize, &decoded.bytesRead);
    std::vector<char> space(reading.spaceSize);
    while (const std::size_t got = source.read(space)) {
        EXPECT_LE(got, space.size());
        decoded.content.append(space.data(), got);
    }
    EXPECT_EQ(source.read(space), 0U) << "the end stays the end";
    decoded.failure = source.failure();
    decoded.compression = source.compression();
    return decoded;
}

// A temporary file holding bytes, removed again.
class FileOf {
public:
    explicit FileOf(const std::string& bytes) {
        path_ = (std::filesystem::temp_directory_path() / "compression-test-XXXXXX").string();
        const int fd = ::mkstemp(path_.data());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    ~FileOf() { ::unlink(path_.c_str()); }
    FileOf(const FileOf&) = delete;
    FileOf& operator=(const FileOf&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

Decoded decode(const std::string& bytes, const Reading& reading = FROM_FILE) {
    if (reading.pipePiece == 0) {
        const FileOf file(bytes);
        const int fd = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        Decoded decoded = readAll(fd, reading);
        ::close(fd);
        return decoded;
    }
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    std::thread writer([&bytes, piece = reading.pipePiece, fd = ends[1]] {
        // A reader that stops at damage leaves: the write then fails with EPIPE instead of
        // ending the test with the signal.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::size_t size = std::min(piece, bytes.size() - at);
            if (::write(fd, bytes.data() + at, size) != static_cast<ssize_t>(size)) {
                break;
            }
        }
        ::close(fd);
    });
    Decoded decoded = readAll(ends[0], reading);
    ::close(ends[0]);
    writer.join();
    return decoded;
}

// A skippable zstd frame with payload (magic 0x184D2A5n and the payload's size, little-endian).
std::string skippableFrame(unsigned char n, const std::string& payload) {
    std::string frame{static_cast<char>(0x50 + n), '\x2a', '\x4d', '\x18'};
    for (int shift = 0; shift < 32; shift += 8) {
        frame += static_cast<char>(payload.size() >> shift & 0xff);
    }
    return frame + payload;
}

std::string withByteFlipped(std::string bytes, std::size_t fromEnd) {
    bytes[bytes.size() - fromEnd] = static_cast<char>(bytes[bytes.size() - fromEnd] ^ 0x5a);
    return bytes;
}

} // namespace

TEST(Compression, TheNameAsksForIt) {
    const std::vector<std::pair<std::string, Compression>> cases{
        {"runs.csv.gz", Compression::Gzip},
        {"RUNS.CSV.GZ", Compression::Gzip},   // any case, as pandas infers it
        {"steps.csv.Zst", Compression::Zstd}, // any case
        {"dir/crystals.zst", Compression::Zstd},
        {".gz", Compression::Gzip}, // a hidden file named only so
        {"-", Compression::None},   // the standard output stays plain
        {"runs.csv", Compression::None},
        {"runs.tgz", Compression::None},    // no dot before gz
        {"runs.gz.csv", Compression::None}, // only the ending counts
        {"runs.gzip", Compression::None},   // not gzip's own ending
        {"runs.zstd", Compression::None},
        {"tables.gz/runs.csv", Compression::None},
        {"", Compression::None},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(compressionForPath(path), expected) << path;
    }
}

TEST(Compression, EndingsAndNames) {
    EXPECT_EQ(extensionOf(Compression::None), "");
    EXPECT_EQ(extensionOf(Compression::Gzip), ".gz");
    EXPECT_EQ(extensionOf(Compression::Zstd), ".zst");
    EXPECT_EQ(nameOf(Compression::None), "plain");
    EXPECT_EQ(nameOf(Compression::Gzip), "gzip");
    EXPECT_EQ(nameOf(Compression::Zstd), "zstd");
    EXPECT_EQ(compressionNamed("gz"), Compression::Gzip);
    EXPECT_EQ(compressionNamed("zst"), Compression::Zstd);
    for (const char* other : {"", "GZ", "gzip", "zstd", ".gz", "none", "xz"}) {
        EXPECT_EQ(compressionNamed(other), std::nullopt) << other;
    }
    for (const Compression compression : BOTH) {
        EXPECT_EQ(compressionForPath("t.csv" + std::string(extensionOf(compression))), compression);
    }
}

TEST(Compression, TheFirstBytesTellIt) {
    const std::vector<std::pair<std::string, Compression>> cases{
        {"\x1f\x8b", Compression::Gzip}, // gzip needs only two
        {"\x1f\x8b\x08\x00", Compression::Gzip},
        {"\x28\xb5\x2f\xfd", Compression::Zstd},
        {"\x50\x2a\x4d\x18", Compression::Zstd}, // the first skippable frame kind
        {"\x5f\x2a\x4d\x18", Compression::Zstd}, // the last
        {"\x60\x2a\x4d\x18", Compression::None}, // beyond the skippable kinds
        {"\x28\xb5\x2f", Compression::None},     // too short for zstd's magic
        {"\x1f", Compression::None},
        {"\x1f\x8c", Compression::None},
        {"speed,crystals", Compression::None},
        {"", Compression::None},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(compressionOfContent(bytes), expected) << testing::PrintToString(bytes);
    }
}

TEST(Compressor, EveryTextComesBackReadAsFileOrThroughAPipeInPieces) {
    for (const Text& text : texts()) {
        for (const Compression compression : ALL) {
            const std::string stored = compressed(compression, text.content);
            if (compression == Compression::None) {
                EXPECT_EQ(stored, text.content);
            }
            for (const Reading& reading : {FROM_FILE, text.pieces}) {
                const Decoded decoded = decode(stored, reading);
                EXPECT_EQ(decoded.failure, "") << text.name;
                EXPECT_TRUE(decoded.content == text.content)
                    << text.name << " in " << nameOf(compression) << ": " << decoded.content.size()
                    << " bytes instead of " << text.content.size();
                // An empty text adds no unit, so its file is an empty plain file.
                EXPECT_EQ(decoded.compression,
                          text.content.empty() ? Compression::None : compression)
                    << text.name;
                EXPECT_EQ(decoded.bytesRead, stored.size()) << text.name;
            }
        }
    }
}

TEST(Compressor, TablesGetSmaller) {
    const std::string table = HEADER + stepRows(0, 400);
    for (const Compression compression : BOTH) {
        EXPECT_LT(3 * compressed(compression, table).size(), table.size()) << nameOf(compression);
    }
}

TEST(Compressor, StretchesAreIndependentUnitsReadAsOneContent) {
    const std::vector<std::string> stretches{HEADER, stepRows(0, 200), "", stepRows(200, 300),
                                             stepRows(500, 1)};
    std::string whole;
    for (const std::string& stretch : stretches) {
        whole += stretch;
    }
    for (const Compression compression : BOTH) {
        // Each stretch compressed by a compressor of its own (on threads of their own, say)
        // and joined gives the bytes of one compressor taking them in turn.
        std::string joined;
        for (const std::string& stretch : stretches) {
            joined += compressed(compression, stretch);
        }
        EXPECT_EQ(joined, compressed(compression, stretches)) << nameOf(compression);
        for (const Reading& reading : {FROM_FILE, BYTE_BY_BYTE}) {
            const Decoded decoded = decode(joined, reading);
            EXPECT_EQ(decoded.failure, "");
            EXPECT_TRUE(decoded.content == whole) << nameOf(compression);
        }
    }
}

TEST(Compressor, TheSameTextGivesTheSameBytes) {
    const std::string text = HEADER + stepRows(0, 300);
    for (const Compression compression : BOTH) {
        Compressor used(compression);
        std::string earlier;
        used.append(earlier, stepRows(1000, 700));
        std::string fromUsed;
        used.append(fromUsed, text);
        EXPECT_EQ(fromUsed, compressed(compression, text)) << nameOf(compression);

        // Appending keeps what out held.
        std::string out = "kept";
        used.append(out, text);
        EXPECT_EQ(out, "kept" + fromUsed);
        // An empty text appends nothing.
        used.append(out, "");
        EXPECT_EQ(out, "kept" + fromUsed);
    }
}

TEST(Compressor, HeadersHoldNoTimeNameOrPlace) {
    const std::string text = HEADER + stepRows(0, 10);
    const std::string gzip = compressed(Compression::Gzip, text);
    // Magic, deflate, no flags (so no name), modification time 0, extra flags (the level's),
    // the Unix OS byte.
    ASSERT_GE(gzip.size(), 10U);
    EXPECT_EQ(gzip.substr(0, 8), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(gzip[9], '\x03');

    const std::string zstd = compressed(Compression::Zstd, text);
    EXPECT_EQ(ZSTD_getFrameContentSize(zstd.data(), zstd.size()), text.size());
    // The frame header descriptor's content checksum flag (RFC 8878, 3.1.1.1.1).
    constexpr unsigned char CHECKSUM_FLAG = 0x04;
    ASSERT_GE(zstd.size(), 5U);
    EXPECT_NE(static_cast<unsigned char>(zstd[4]) & CHECKSUM_FLAG, 0);
}

TEST(Compressor, OtherEffortsAndTheirRefusals) {
    const std::string text = HEADER + stepRows(0, 100);
    for (const CompressionEffort effort : {CompressionEffort{1, 0}, CompressionEffort{9, 6}}) {
        Compressor compressor(Compression::Gzip, effort);
        std::string out;
        compressor.append(out, text);
        EXPECT_EQ(decode(out).content, text) << effort.level;
    }
    EXPECT_THROW(Compressor(Compression::Gzip, CompressionEffort{10, 0}), std::invalid_argument);
    EXPECT_THROW(Compressor(Compression::Gzip, CompressionEffort{6, 4}), std::invalid_argument);
}

TEST(DecompressingSource, SkippableFramesAreSkipped) {
    const std::string a = HEADER + stepRows(0, 50);
    const std::string b = stepRows(50, 50);
    const std::string stored = skippableFrame(0, "made by a test") +
                               compressed(Compression::Zstd, a) + skippableFrame(15, "") +
                               compressed(Compression::Zstd, b) + skippableFrame(3, "end");
    for (const Reading& reading : {FROM_FILE, IN_SMALL_PIECES}) {
        const Decoded decoded = decode(stored, reading);
        EXPECT_EQ(decoded.failure, "");
        EXPECT_EQ(decoded.compression, Compression::Zstd);
        EXPECT_EQ(decoded.content, a + b);
    }
}

TEST(DecompressingSource, ShortAndEmptyFilesArePlain) {
    for (const std::string& bytes :
         {std::string(), std::string("\x1f"), std::string("a\n"), std::string("\x28\xb5\x2f")}) {
        for (const Reading& reading : {FROM_FILE, BYTE_BY_BYTE}) {
            const Decoded decoded = decode(bytes, reading);
            EXPECT_EQ(decoded.failure, "");
            EXPECT_EQ(decoded.compression, Compression::None);
            EXPECT_EQ(decoded.content, bytes);
            EXPECT_EQ(decoded.bytesRead, bytes.size());
        }
    }
}

TEST(DecompressingSource, DamagedDataIsRefusedWithItsReason) {
    const std::string a = HEADER + stepRows(0, 200);
    const std::string b = stepRows(200, 200);
    const std::string gzipA = compressed(Compression::Gzip, a);
    const std::string gzipB = compressed(Compression::Gzip, b);
    const std::string zstdA = compressed(Compression::Zstd, a);
    const std::string zstdB = compressed(Compression::Zstd, b);
    const std::string gzipCut = "the gzip data ends inside a member: the file is cut off";
    const std::string zstdCut = "the zstd data ends inside a frame: the file is cut off";
    constexpr std::size_t GZIP_TRAILER = 8; // CRC-32, then the length
    constexpr std::size_t ZSTD_CHECKSUM = 4;

    struct Damage {
        const char* name;
        std::string bytes;
        std::string failure;
    };
    const std::vector<Damage> damages{
        {"gzip without its last byte", gzipA.substr(0, gzipA.size() - 1), gzipCut},
        {"gzip header alone", gzipA.substr(0, 10), gzipCut},
        {"gzip magic alone", "\x1f\x8b", gzipCut},
        {"gzip cut inside its second member", gzipA + gzipB.substr(0, gzipB.size() / 2), gzipCut},
        {"gzip with a wrong CRC", withByteFlipped(gzipA, GZIP_TRAILER),
         "the gzip data is corrupt: incorrect data check"},
        {"gzip with a wrong length", withByteFlipped(gzipA, 1),
         "the gzip data is corrupt: incorrect length check"},
        {"garbage after the gzip magic", "\x1f\x8bhello, no member here\n",
         "the gzip data is corrupt: unknown compression method"},
        {"text after a gzip member", gzipA + "5,100,1,1,1,3,30,1,1\n",
         "the gzip data is corrupt: incorrect header check"},
        {"a zstd frame after a gzip member", gzipA + zstdB,
         "the gzip data is corrupt: incorrect header check"},
        {"zstd without its last byte", zstdA.substr(0, zstdA.size() - 1), zstdCut},
        {"zstd magic alone", "\x28\xb5\x2f\xfd", zstdCut},
        {"zstd cut inside its second frame", zstdA + zstdB.substr(0, zstdB.size() / 2), zstdCut},
        {"zstd with a wrong checksum", withByteFlipped(zstdA, ZSTD_CHECKSUM),
         "the zstd data is corrupt: Restored data doesn't match checksum"},
        {"garbage after the zstd magic", "\x28\xb5\x2f\xfdhello, no frame here\n",
         "the zstd data is corrupt: Unsupported frame parameter"},
        {"text after a zstd frame", zstdA + "5,100,1,1,1,3,30,1,1\n",
         "the zstd data is corrupt: Unknown frame descriptor"},
        {"a gzip member after a zstd frame", zstdA + gzipB,
         "the zstd data is corrupt: Unknown frame descriptor"},
    };
    for (const Damage& damage : damages) {
        for (const Reading& reading : {FROM_FILE, IN_SMALL_PIECES}) {
            const Decoded decoded = decode(damage.bytes, reading);
            EXPECT_EQ(decoded.failure, damage.failure) << damage.name;
            // What came before the damage is the content's own beginning.
            EXPECT_TRUE((a + b).starts_with(decoded.content)) << damage.name;
        }
    }

    // Damage inside compressed data: the library's own words follow.
    for (const Compression compression : BOTH) {
        const std::string stored = compressed(compression, a);
        const Decoded decoded = decode(withByteFlipped(stored, stored.size() / 2));
        EXPECT_TRUE(decoded.failure.starts_with("the " + std::string(nameOf(compression)) +
                                                " data is corrupt: "))
            << decoded.failure;
    }
}

TEST(DecompressingSource, AFailedReadGivesTheSystemsReason) {
    const int folder =
        ::open(std::filesystem::temp_directory_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const Decoded decoded = readAll(folder, FROM_FILE);
    ::close(folder);
    EXPECT_EQ(decoded.failure, std::strerror(EISDIR));
    EXPECT_EQ(decoded.content, "");
}
