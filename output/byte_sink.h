#pragma once

// Where a stream of bytes goes: a checked file (OutputFile) or memory. Whoever produces a stream
// (the study's ordered output) writes to a ByteSink and need not know which.

#include <cstddef>
#include <string>
#include <string_view>

namespace kristall::output {

class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Takes all size bytes or remembers why not; false once any write has failed.
    virtual bool write(const void* data, std::size_t size) = 0;
    bool write(std::string_view text) { return write(text.data(), text.size()); }

protected:
    ByteSink() = default;
    ByteSink(const ByteSink&) = default;
    ByteSink& operator=(const ByteSink&) = default;
    ByteSink(ByteSink&&) = default;
    ByteSink& operator=(ByteSink&&) = default;
};

// Keeps every byte written, in order, in memory; a write never fails (short of memory, which
// throws std::bad_alloc).
class MemorySink final : public ByteSink {
public:
    using ByteSink::write;
    bool write(const void* data, std::size_t size) override {
        bytes_.append(static_cast<const char*>(data), size);
        return true;
    }

    // Every byte written so far; the owner may take them.
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

} // namespace kristall::output
