#pragma once

// The movie of a run written the plain way, with giflib's own LZW coder: the oracle that the
// movie's hand-written coder is held to, and the yardstick of its benchmark.

#include "simulation/picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct GifFileType;

namespace kristall::media {

// Follows the movie's rules in the simplest way: the same screen, colour table and endless loop;
// the first frame the whole picture; every later frame found by comparing the whole picture
// with the previous frame's, covering the smallest rectangle of what differs (pixel (0, 0) when
// nothing does), its unchanged pixels in the transparent index (1 if no changed pixel has it,
// else the lowest one none has; none when the changed pixels take all 256, and then the
// rectangle is written as it is). Each frame's rows go through EGifPutLine. Throws
// std::runtime_error when giflib fails or a picture is not of the movie's size.
class GiflibMovie {
public:
    // A movie of pictures of width x height pixels.
    GiflibMovie(std::int32_t width, std::int32_t height, int frameCentiseconds);
    ~GiflibMovie();

    GiflibMovie(const GiflibMovie&) = delete;
    GiflibMovie& operator=(const GiflibMovie&) = delete;
    GiflibMovie(GiflibMovie&&) = delete;
    GiflibMovie& operator=(GiflibMovie&&) = delete;

    void addFrame(const Picture& picture);
    // Ends the file and returns all its bytes.
    std::vector<std::uint8_t> finish();

private:
    static int append(GifFileType* gif, const std::uint8_t* bytes, int size);
    void putFrame(const PixelRect& rect, int transparentIndex,
                  const std::vector<std::uint8_t>& indices);
    // Where pixel (x, y) is in a picture of the movie's size.
    std::size_t offsetOf(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    std::int32_t width_;
    std::int32_t height_;
    int frameCentiseconds_;
    GifFileType* gif_ = nullptr;
    std::vector<std::uint8_t> bytes_;
    // The index of every pixel after the frames so far; empty before the first frame.
    std::vector<std::uint8_t> shown_;
};

} // namespace kristall::media
