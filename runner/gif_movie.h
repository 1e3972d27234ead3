#pragma once

// An animated GIF of a run, written frame by frame as the run goes.

#include "simulation/picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GifFileType;

namespace kristall::runner {

// Takes the next bytes of the output; returns false when they could not be written. It must not
// throw: giflib, a C library, calls it.
using ByteSink = std::function<bool(const void* data, std::size_t size)>;

// Writes an endlessly looping GIF 89a of Picture::SIDE x Picture::SIDE pixels to a sink. The
// global colour table holds the 256 greys, entry g being grey g, so every grey picture is kept
// exactly; other pixels are taken by their blue byte. Each frame covers only the rectangle that
// changed since the previous one and is drawn over it (no disposal), with the same delay and no
// transparency, so a viewer sees every added picture in full, one after another.
//
// Bytes are collected in a fixed buffer and reach the sink in blocks; the last ones go out in
// finish(). Once the sink refuses bytes or giflib fails, every later call returns false and
// error() tells why. Nothing is allocated per pixel: one row buffer serves every row.
class GifMovie {
public:
    // GIF keeps delays as 16-bit numbers of centiseconds.
    static constexpr int MAX_FRAME_CENTISECONDS = 0xFFFF;

    // frameCentiseconds is each frame's delay, 0 to MAX_FRAME_CENTISECONDS (clamped to that).
    GifMovie(ByteSink sink, int frameCentiseconds);
    // A movie dropped before finish() writes nothing more to the sink.
    ~GifMovie();

    GifMovie(const GifMovie&) = delete;
    GifMovie& operator=(const GifMovie&) = delete;
    GifMovie(GifMovie&&) = delete;
    GifMovie& operator=(GifMovie&&) = delete;

    // Adds picture as the next frame. changed is the rectangle that differs from the previous
    // frame (for instance Picture::takeChanged()); it is clipped to the picture. The first frame
    // is always the whole picture; an empty rectangle still makes a frame, of the one pixel at
    // (0, 0), so the frame count and the timing hold. Returns false once the movie has failed
    // or is finished.
    bool addFrame(const Picture& picture, PixelRect changed);

    // Ends the GIF and hands every remaining byte to the sink. A movie without frames still ends
    // as a complete file (screen, loop, trailer), which some viewers refuse to show. Returns
    // false when the movie had failed, fails now or was finished.
    bool finish();

    // Why the movie failed; empty while it has not.
    const std::string& error() const { return error_; }
    // The frames added so far.
    int frameCount() const { return frameCount_; }

private:
    static constexpr std::size_t OUTPUT_BUFFER_BYTES = 64 * 1024;

    static int writeToBuffer(GifFileType* gif, const std::uint8_t* bytes, int size);

    bool begin();
    bool putFrame(const Picture& picture, const PixelRect& area);
    bool flush();
    bool fail(std::string reason);
    bool failWithGifError(const char* what);

    ByteSink sink_;
    int frameCentiseconds_;
    GifFileType* gif_ = nullptr;
    bool failed_ = false;
    bool finished_ = false;
    bool discarding_ = false;
    int frameCount_ = 0;
    std::string error_;
    std::array<std::uint8_t, static_cast<std::size_t>(Picture::SIDE)> row_{};
    std::vector<std::uint8_t> output_;
    std::size_t outputSize_ = 0;
};

} // namespace kristall::runner
