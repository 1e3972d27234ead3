/*
 * Hashes text or a whole file with Sha256, the file in fixed-size pieces so that its length does
 * not decide the memory used.
 */
#include "output/file_digest.h"

#include "output/sha256.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace kristall::output {

namespace {

constexpr std::size_t READ_BYTES = 256 * 1024;

// Closes the descriptor however the reading ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

std::string sha256Of(std::string_view text) {
    Sha256 digest;
    digest.add(text.data(), text.size());
    return digest.hexDigest();
}

std::variant<FileDigest, std::string> digestOfFile(const std::string& path) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        return std::string(std::strerror(errno));
    }
    std::unique_ptr<char[]> buffer(new char[READ_BYTES]);
    Sha256 sha256;
    FileDigest digest;
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer.get(), READ_BYTES);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The text is built before file's destructor runs, so close() cannot change errno
            // first.
            return std::string(std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        // A read may return less than asked, so got is what counts: a 300 KiB file may come as 256
        // KiB, 44 KiB and then 0, the end.
        sha256.add(buffer.get(), static_cast<std::size_t>(got));
        digest.size += static_cast<std::uint64_t>(got);
    }
    digest.sha256 = sha256.hexDigest();
    return digest;
}

} // namespace kristall::output
