#include "output/file_digest.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace kristall::output {

namespace {

constexpr std::size_t READ_BYTES = 256 * 1024;

struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Closes the descriptor however the reading ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::string hexadecimal(const unsigned char* bytes, unsigned int count) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (unsigned int i = 0; i < count; ++i) {
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 0xF];
    }
    return text;
}

using Context = std::unique_ptr<EVP_MD_CTX, DigestDeleter>;

// A context begun for SHA-256; empty when OpenSSL could not make one.
Context sha256Context() {
    Context context(EVP_MD_CTX_new());
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        context.reset();
    }
    return context;
}

// The digest's value in hexadecimal; empty when OpenSSL failed.
std::string finalValue(EVP_MD_CTX* context) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> value{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, value.data(), &length) != 1) {
        return {};
    }
    return hexadecimal(value.data(), length);
}

constexpr const char* DIGEST_FAILED = "SHA-256 could not be computed";

} // namespace

std::string sha256Of(std::string_view text) {
    const Context context = sha256Context();
    if (!context || EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1) {
        return {};
    }
    return finalValue(context.get());
}

std::variant<FileDigest, std::string> digestOfFile(const std::string& path) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        return std::string(std::strerror(errno));
    }
    const Context context = sha256Context();
    if (!context) {
        return std::string(DIGEST_FAILED);
    }
    std::unique_ptr<char[]> buffer(new char[READ_BYTES]);
    FileDigest digest;
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer.get(), READ_BYTES);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::string(std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        if (EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(got)) != 1) {
            return std::string(DIGEST_FAILED);
        }
        digest.size += static_cast<std::uint64_t>(got);
    }
    digest.sha256 = finalValue(context.get());
    if (digest.sha256.empty()) {
        return std::string(DIGEST_FAILED);
    }
    return digest;
}

} // namespace kristall::output
