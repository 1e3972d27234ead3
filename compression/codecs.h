#pragma once

// The two formats behind one pair of interfaces, for the compressor and the decompressing
// source of this room; no other room includes this header.

#include "compression/compressor.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kristall::compression {

// Makes one complete, independent unit of the format (a gzip member, a zstd frame) per call.
// Owns the library's compression context, made once and reused, so that a call allocates
// nothing beyond the room it appends to out. Throws std::bad_alloc when the library finds no
// memory.
class Encoder {
public:
    virtual ~Encoder() = default;
    // Appends text to out as one unit. The bytes depend on text alone, never on earlier calls.
    virtual void appendUnit(std::string& out, std::string_view text) = 0;
};

// What one step of decoding did.
struct DecodeStep {
    std::size_t consumed = 0; // bytes of the input taken
    std::size_t produced = 0; // bytes of content put into the output
    // The input taken so far ends inside a unit: its end would cut the unit off.
    bool insideUnit = false;
    // Why the data cannot be decoded, as the end of a message ("the gzip data is corrupt: ...");
    // empty while it can.
    std::string failure;
};

// Decodes any number of units of the format, one after the other, in pieces of any size.
// Throws std::bad_alloc when the library finds no memory.
class Decoder {
public:
    virtual ~Decoder() = default;
    // Takes bytes from the front of input and puts content into output (not empty). Takes all of
    // input or fills output, except at a failure.
    virtual DecodeStep decode(std::span<const char> input, std::span<char> output) = 0;
    // What a unit is called in messages: "member", "frame".
    virtual std::string_view unitName() const = 0;
};

std::unique_ptr<Encoder> makeGzipEncoder(CompressionEffort effort);
std::unique_ptr<Decoder> makeGzipDecoder();
std::unique_ptr<Encoder> makeZstdEncoder(CompressionEffort effort);
std::unique_ptr<Decoder> makeZstdDecoder();

} // namespace kristall::compression
