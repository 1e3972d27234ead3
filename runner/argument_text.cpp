/*
 * Decoding walks the bytes one UTF-8 sequence at a time: Qt converts a valid sequence, and a byte
 * that starts none becomes one escape unit. Encoding cuts the text at those units, writes each
 * back as its byte and the stretches between as UTF-8. The round trip rests on validSequenceLength
 * refusing whatever would not come back unchanged.
 */
#include "argument_text.h"

#include <cstdint>
#include <cstring>

namespace kristall::runner {

namespace {

constexpr char16_t ESCAPED_BYTE_BASE = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[0..size), or 0 when it is not one.
std::size_t validSequenceLength(const unsigned char* bytes, std::size_t size) {
    const unsigned char lead = bytes[0];
    std::size_t length = 0;
    // The smallest code that needs this length; anything below it is an overlong form. C0 AF gives
    // 0x2F, under 0x80, and is refused.
    char32_t minimum = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (length > size) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    // ED B2 80 would decode to U+DC80, the escape of byte 0x80, and come back as one byte; refused
    // here, its three bytes are escaped one by one.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace

QString decodeArgument(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const std::size_t size = std::strlen(text);
    QString decoded;
    decoded.reserve(static_cast<qsizetype>(size));
    std::size_t i = 0;
    while (i < size) {
        const std::size_t length = validSequenceLength(bytes + i, size - i);
        if (length == 0) {
            decoded.append(QChar(static_cast<char16_t>(ESCAPED_BYTE_BASE + bytes[i])));
            // Only one byte is passed over, since a valid sequence may start at the next.
            ++i;
        } else {
            decoded.append(QString::fromUtf8(text + i, static_cast<qsizetype>(length)));
            i += length;
        }
    }
    return decoded;
}

QStringList decodeArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << decodeArgument(argv[i]);
    }
    return arguments;
}

std::string encodeArgument(const QString& text) {
    std::string encoded;
    encoded.reserve(static_cast<std::size_t>(text.size()));
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        encoded += text.sliced(start, end - start).toStdString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // Only the escapes of bytes 0x80 to 0xFF are made; a lone surrogate elsewhere stays text.
        if (unit >= ESCAPED_BYTE_BASE + 0x80 && unit <= ESCAPED_BYTE_BASE + 0xFF) {
            flush(i);
            encoded += static_cast<char>(unit - ESCAPED_BYTE_BASE);
            start = i + 1;
        }
    }
    // The text after the last escape, or all of it when there was none.
    flush(text.size());
    return encoded;
}

} // namespace kristall::runner
