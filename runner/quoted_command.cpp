/*
 * Turns a list of words into one shell line, choosing for each word the plainest of three forms
 * that can carry all its bytes: bare, single-quoted, or $'...' with escapes.
 */
#include "runner/quoted_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace kristall::runner {

namespace {

constexpr std::string_view UNQUOTED_PUNCTUATION = "_@%+=:,./-";
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char LAST_PRINTABLE = 0x7E;

bool isPlainCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           UNQUOTED_PUNCTUATION.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isPrintable(unsigned char c) { return c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE; }

void appendQuoted(std::string& line, const std::string& word) {
    const auto bytes = [&word](auto test) {
        // The cast matters where char is signed: byte 0xE9 would otherwise be negative.
        return std::all_of(word.begin(), word.end(),
                           [test](char c) { return test(static_cast<unsigned char>(c)); });
    };
    // all_of holds for an empty word, so it is excluded here and becomes '' below; left bare, it
    // would vanish from the line.
    if (!word.empty() && bytes(isPlainCharacter)) {
        line += word;
        return;
    }
    if (bytes(isPrintable)) {
        line += '\'';
        for (const char c : word) {
            // A single-quoted text cannot contain a quote, so it is closed, an escaped quote
            // added, and reopened: it's becomes 'it'\''s'.
            line += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
        }
        line += '\'';
        return;
    }
    line += "$'";
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            line += '\\';
            line += c;
        } else if (isPrintable(byte)) {
            line += c;
        } else {
            // Room for the backslash, the x, two digits and the closing null; a tab gives \x09.
            std::array<char, 5> escape{};
            std::snprintf(escape.data(), escape.size(), "\\x%02X", static_cast<unsigned>(byte));
            line += escape.data();
        }
    }
    line += '\'';
}

} // namespace

std::string quotedCommand(std::span<const std::string> words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) {
            line += ' ';
        }
        appendQuoted(line, word);
    }
    return line;
}

} // namespace kristall::runner
