#include "media/tiff_in_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace kristall::media {

namespace {

// What a seek answers when it cannot go where it is told.
constexpr auto SEEK_FAILED = static_cast<toff_t>(-1);

// "w": write a new classic TIFF, in the machine's own byte order (readers take either).
constexpr const char* WRITE_CLASSIC_TIFF = "w";
constexpr const char* FILE_NAME = "labels in memory";

TiffInMemory& fileOf(thandle_t file) { return *static_cast<TiffInMemory*>(file); }

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

} // namespace

TiffInMemory::TiffInMemory() {
    const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) {
        failed_ = true;
        return;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &TiffInMemory::failed, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &TiffInMemory::warned, this);
    tiff_ = TIFFClientOpenExt(FILE_NAME, WRITE_CLASSIC_TIFF, this, &TiffInMemory::read,
                              &TiffInMemory::write, &TiffInMemory::seek, &TiffInMemory::close,
                              &TiffInMemory::size, &TiffInMemory::map, &TiffInMemory::unmap,
                              options.get());
    failed_ = failed_ || tiff_ == nullptr;
}

TiffInMemory::~TiffInMemory() {
    if (tiff_ != nullptr) {
        // Whatever the close writes goes into a buffer that is dropped.
        TIFFClose(tiff_);
    }
}

std::vector<std::uint8_t> TiffInMemory::finish() {
    if (tiff_ == nullptr) {
        return {};
    }
    // TIFFClose does not report whether the directory was written: TIFFFlush does.
    const bool flushed = TIFFFlush(tiff_) == 1;
    TIFFClose(std::exchange(tiff_, nullptr));
    if (!flushed || failed_) {
        return {};
    }
    return std::move(bytes_);
}

tmsize_t TiffInMemory::read(thandle_t file, void* data, tmsize_t size) {
    TiffInMemory& memory = fileOf(file);
    const std::size_t start = std::min(memory.position_, memory.bytes_.size());
    const std::size_t count =
        std::min(static_cast<std::size_t>(size), memory.bytes_.size() - start);
    std::memcpy(data, memory.bytes_.data() + start, count);
    memory.position_ = start + count;
    return static_cast<tmsize_t>(count);
}

tmsize_t TiffInMemory::write(thandle_t file, void* data, tmsize_t size) {
    TiffInMemory& memory = fileOf(file);
    const auto count = static_cast<std::size_t>(size);
    const std::size_t end = memory.position_ + count;
    if (end > memory.bytes_.size()) {
        // libtiff is C: no exception may pass through it. A short count is how it learns that a
        // write failed.
        try {
            memory.bytes_.resize(end);
        } catch (const std::bad_alloc&) {
            memory.failed_ = true;
            return 0;
        }
    }
    std::memcpy(memory.bytes_.data() + memory.position_, data, count);
    memory.position_ = end;
    return size;
}

toff_t TiffInMemory::seek(thandle_t file, toff_t offset, int whence) {
    TiffInMemory& memory = fileOf(file);
    toff_t base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = memory.position_;
        break;
    case SEEK_END:
        base = memory.bytes_.size();
        break;
    default:
        return SEEK_FAILED;
    }
    // A seek past the end is allowed: the gap is filled by the next write.
    memory.position_ = static_cast<std::size_t>(base + offset);
    return memory.position_;
}

int TiffInMemory::close(thandle_t) { return 0; }

toff_t TiffInMemory::size(thandle_t file) { return fileOf(file).bytes_.size(); }

// Never mapped: libtiff then reads through read().
int TiffInMemory::map(thandle_t, void**, toff_t*) { return 0; }

void TiffInMemory::unmap(thandle_t, void*, toff_t) {}

int TiffInMemory::failed(TIFF*, void* file, const char*, const char*, va_list) {
    fileOf(file).failed_ = true;
    // Handled: libtiff's process-wide handlers, which print, are not called.
    return 1;
}

int TiffInMemory::warned(TIFF*, void*, const char*, const char*, va_list) { return 1; }

} // namespace kristall::media
