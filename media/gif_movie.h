#pragma once

// An animated GIF of a run, written frame by frame as the run goes.

#include "simulation/field_memory.h"
#include "simulation/picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

struct GifFileType;

namespace kristall::media {

class GifLzwCoder;

// Takes the next bytes of the output; returns false when they could not be written. It must not
// throw: giflib, a C library, calls it.
using ByteSink = std::function<bool(const void* data, std::size_t size)>;

// Writes an endlessly looping GIF 89a of pictures of one size to a sink. The global colour table
// holds the 256 greys, entry g being grey g, so every grey picture is kept exactly; other pixels
// are taken by their blue byte. Each frame is drawn over the previous one (no disposal), all with
// the same delay, so a viewer sees every added picture in full, one after another.
//
// A frame after the first covers only the smallest rectangle holding the pixels that differ from
// what the viewer already shows, and inside it every pixel that does not differ is transparent:
// the frame names, in its graphic control extension, one index that none of its changed pixels
// has (index 1 when it can, a grey no picture of the field uses), and the earlier frames show
// through there. The long stretches of that one index cost the LZW coder almost nothing.
//
// Bytes are collected in a fixed buffer and reach the sink in blocks; the last ones go out in
// finish(). Once the sink refuses bytes or giflib fails, every later call returns false and
// error() tells why. All buffers are made with the movie: nothing is allocated per frame. They
// take about 8 bytes per pixel, what the field's cells take: the index shown, and the changed
// pixels and the LZW codes of a frame that changes every pixel.
class GifMovie {
public:
    // GIF keeps delays as 16-bit numbers of centiseconds.
    static constexpr int MAX_FRAME_CENTISECONDS = 0xFFFF;
    // Entries of the colour table: the 256 greys.
    static constexpr std::size_t INDEX_COUNT = 256;

    // A movie of width x height pixels, each side from 1 to MAX_SIDE (GIF's 16-bit sides hold
    // more). frameCentiseconds is each frame's delay, 0 to MAX_FRAME_CENTISECONDS (clamped to
    // that). A comment that is not empty (ASCII text, see provenanceLines) is written in a
    // comment extension after the loop, before the first frame.
    GifMovie(ByteSink sink, std::int32_t width, std::int32_t height, int frameCentiseconds,
             std::string comment = {});
    // A movie dropped before finish() writes nothing more to the sink.
    ~GifMovie();

    GifMovie(const GifMovie&) = delete;
    GifMovie& operator=(const GifMovie&) = delete;
    GifMovie(GifMovie&&) = delete;
    GifMovie& operator=(GifMovie&&) = delete;

    // Adds picture, which must be of the movie's size, as the next frame. changed bounds where the
    // picture may differ from the previous frame (for instance Picture::takeChanged()); it is
    // clipped to the picture, and pixels outside it are taken as unchanged. The first frame is
    // always the whole picture; a frame where nothing changed still stores one transparent pixel at
    // (0, 0), so the frame count and the timing hold. Returns false once the movie has failed or is
    // finished; a picture of another size fails the movie.
    bool addFrame(const Picture& picture, PixelRect changed);

    // The same, told exactly which pixels were painted since the previous frame: painted is the
    // set the picture fills while Picture::notePaintedPixels is on, and the frame takes it,
    // leaving it empty. Only those pixels are compared with what is shown, so a frame costs
    // what was painted rather than the size of the rectangle around it; a set of all pixels (a
    // run start) has the whole picture compared. The bytes are those the rectangle form writes
    // for the same pictures.
    bool addFrame(const Picture& picture, PaintedPixels& painted);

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

    // Where a frame differs from what is shown, and which indices its changed pixels use.
    struct Changes {
        // Left and top before any pixel is taken: beyond every picture.
        static constexpr std::int32_t NOTHING_YET = std::numeric_limits<std::int32_t>::max();

        std::int32_t left = NOTHING_YET;
        std::int32_t top = NOTHING_YET;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
        std::array<bool, INDEX_COUNT> indexUsed{};

        // The smallest rectangle holding every changed pixel; empty when none changed.
        PixelRect bounds() const { return {left, top, right, bottom}; }
    };

    class ChangeCollector;

    bool begin();
    bool readyForFrame(const Picture& picture);
    PixelRect wholePicture() const { return {0, 0, width_, height_}; }
    Changes collectChanges(const Picture& picture, const PixelRect& area);
    Changes collectPainted(const Picture& picture, PaintedPixels& painted);
    bool putChanges(const Picture& picture, const Changes& changes);
    bool counted(bool written);
    bool startFrame(const PixelRect& area, int transparentIndex);
    bool putOpaqueFrame(const Picture& picture, const PixelRect& area);
    bool putChangedFrame(const PixelRect& area, std::uint8_t transparentIndex);
    bool putCodes();
    bool flush();
    bool fail(std::string reason);
    bool failWithGifError(const char* what);

    ByteSink sink_;
    std::int32_t width_;
    std::int32_t height_;
    int frameCentiseconds_;
    std::string comment_;
    GifFileType* gif_ = nullptr;
    bool failed_ = false;
    bool finished_ = false;
    bool discarding_ = false;
    int frameCount_ = 0;
    std::string error_;
    std::vector<std::uint8_t> output_;
    std::size_t outputSize_ = 0;
    // The index each pixel shows after the frames so far, in the picture's layout.
    FieldVector<std::uint8_t> shown_;
    // The changed pixels of the frame being written, in row order: offset and new index.
    FieldVector<std::uint32_t> changedOffsets_;
    FieldVector<std::uint8_t> changedIndices_;
    std::size_t changedCount_ = 0;
    std::unique_ptr<GifLzwCoder> coder_;
};

} // namespace kristall::media
