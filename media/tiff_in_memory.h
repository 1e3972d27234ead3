#pragma once

// A TIFF written by libtiff into memory, quietly. Inside media/ only.

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kristall::media {

// Opens a classic (not Big) TIFF for writing into a buffer that grows as libtiff writes; the
// caller sets the fields and writes the strips through tiff(), then takes the bytes from finish().
//
// libtiff's errors and warnings go to handlers of this file alone, which keep them from the
// standard error: they are set for this handle when it is opened, so other threads' TIFFs and
// libtiff's process-wide handlers are left as they are. An error, a refused write (memory ran
// out) or a failed open makes finish() give nothing.
class TiffInMemory {
public:
    TiffInMemory();
    // Frees libtiff's memory if finish() was not called.
    ~TiffInMemory();

    TiffInMemory(const TiffInMemory&) = delete;
    TiffInMemory& operator=(const TiffInMemory&) = delete;
    TiffInMemory(TiffInMemory&&) = delete;
    TiffInMemory& operator=(TiffInMemory&&) = delete;

    // The open TIFF, or nullptr when it could not be opened.
    TIFF* tiff() const { return tiff_; }

    // Writes the directory, closes the TIFF and gives the whole file; empty when anything failed
    // since the open.
    std::vector<std::uint8_t> finish();

private:
    static tmsize_t read(thandle_t file, void* data, tmsize_t size);
    static tmsize_t write(thandle_t file, void* data, tmsize_t size);
    static toff_t seek(thandle_t file, toff_t offset, int whence);
    static int close(thandle_t file);
    static toff_t size(thandle_t file);
    static int map(thandle_t file, void** base, toff_t* size);
    static void unmap(thandle_t file, void* base, toff_t size);
    static int failed(TIFF* tiff, void* file, const char* module, const char* format,
                      va_list arguments);
    static int warned(TIFF* tiff, void* file, const char* module, const char* format,
                      va_list arguments);

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
    TIFF* tiff_ = nullptr;
};

} // namespace kristall::media
