#pragma once

// The movie of a run written the plain way, with giflib's own LZW coder: the oracle that the
// movie's hand-written coder is held to, and the yardstick of its benchmark.

#include "simulation/picture.h"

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
// std::runtime_error when giflib fails.
class GiflibMovie {
public:
    explicit GiflibMovie(int frameCentiseconds);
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

    int frameCentiseconds_;
    GifFileType* gif_ = nullptr;
    std::vector<std::uint8_t> bytes_;
    // The index of every pixel after the frames so far; empty before the first frame.
    std::vector<std::uint8_t> shown_;
};

} // namespace kristall::media
