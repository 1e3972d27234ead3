/*
 * Reads, lists and writes files through POSIX calls, strips one text chunk from PNG data, and
 * mounts a small tmpfs by running the system's mount and umount. Failures show in the return
 * values alone: something empty, false, or mounted() being false.
 */
#include "test_files.h"

#include "program_run.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace kristall::testing {

namespace {

constexpr std::size_t READ_CHUNK = 65536;

const QByteArray PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);
// A chunk's length and type before its data, its CRC after.
constexpr qsizetype CHUNK_HEAD = 8;
constexpr qsizetype CHUNK_CRC = 4;
// The zero byte ends the chunk's keyword, so a longer one such as "Comments" does not match.
const QByteArray COMMAND_CHUNK_START = QByteArray("tEXtComment") + '\0';

// The bytes 00 00 01 02 give 258. The caller makes sure that four bytes follow at; the cast keeps
// bytes above 0x7f from counting as negative.
qsizetype bigEndianLength(const QByteArray& bytes, qsizetype at) {
    qsizetype length = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        length = (length << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return length;
}

} // namespace

QByteArray withoutCommandLine(const QByteArray& png) {
    if (!png.startsWith(PNG_SIGNATURE)) {
        return png;
    }
    QByteArray kept = PNG_SIGNATURE;
    for (qsizetype at = PNG_SIGNATURE.size(); at + CHUNK_HEAD <= png.size();) {
        // A chunk at 8 with 13 bytes of data ends at 8 + 8 + 13 + 4 = 33, where the next one
        // starts.
        const qsizetype end = at + CHUNK_HEAD + bigEndianLength(png, at) + CHUNK_CRC;
        const QByteArray chunk = png.mid(at, end - at);
        // Skips the length to compare from the type on. Chunks are kept or dropped whole, so the
        // CRCs of those kept still hold.
        if (!chunk.mid(4).startsWith(COMMAND_CHUNK_START)) {
            kept += chunk;
        }
        at = end;
    }
    return kept;
}

QByteArray readFile(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return bytes;
    }
    char buffer[READ_CHUNK];
    for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

QList<QByteArray> namesIn(const QByteArray& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            names.append(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool writeFile(const QByteArray& path, const QByteArray& contents) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, contents.constData(),
                                 static_cast<std::size_t>(contents.size())) == contents.size();
    // close comes first so that the descriptor is released even after a failed write; it can also
    // report an error of its own.
    return ::close(fd) == 0 && written;
}

TinyFileSystem::TinyFileSystem(const QString& folder)
    : folder_(folder) {
    mounted_ = runProgram(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=16k"), QStringLiteral("tmpfs"), folder_})
                   .exitedWith(0);
}

TinyFileSystem::~TinyFileSystem() {
    if (mounted_) {
        runProgram(QStringLiteral("umount"), {folder_});
    }
}

} // namespace kristall::testing
