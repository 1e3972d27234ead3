/*
 * Builds the one-line texts in which failures are reported and writes them to standard error; the
 * path helpers go through quotedForMessage(), so control bytes are escaped in one place.
 */
#include "output/messages.h"

#include <cstdio>
#include <unistd.h>

namespace kristall::output {

namespace {

constexpr int STANDARD_ERROR = 2;
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE = 0x7F;

} // namespace

std::string quotedForMessage(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size());
    for (const char c : text) {
        // char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative, count
        // as below 0x20 and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (byte < FIRST_PRINTABLE || byte == DELETE) {
            // Four characters and the terminator: byte 0x1B becomes \x1B.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted;
}

std::string quotedPath(const std::string& path) { return "\"" + quotedForMessage(path) + "\""; }

std::string cannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write " + quotedPath(path) + ": " + reason;
}

std::string cannotWriteStandardOutput(const std::string& reason) {
    return "cannot write standard output: " + reason;
}

void printError(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STANDARD_ERROR, text.data(), text.size());
}

} // namespace kristall::output
