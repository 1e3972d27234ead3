#include "media/gif_movie.h"

#include "media/gif_lzw_coder.h"
#include "simulation/field_shape.h"

#include <gif_lib.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace kristall::media {

namespace {

constexpr int GREY_LEVELS = static_cast<int>(GifMovie::INDEX_COUNT);
constexpr int COLOUR_RESOLUTION_BITS = 8;
constexpr int BACKGROUND_INDEX = 0;

// The NETSCAPE2.0 application extension: its 11-byte name, then a sub-block of sub-block id 1
// and a little-endian loop count, 0 meaning forever.
constexpr std::array<GifByteType, 11> LOOP_EXTENSION_NAME{'N', 'E', 'T', 'S', 'C', 'A',
                                                          'P', 'E', '2', '.', '0'};
constexpr std::array<GifByteType, 3> LOOP_FOREVER{1, 0, 0};

// Bytes of a graphic control extension's body.
constexpr std::size_t CONTROL_EXTENSION_BYTES = 4;

constexpr PixelRect FIRST_PIXEL{0, 0, 1, 1};
// The index of the free field's white, the commonest pixel of a picture at a run's start.
constexpr std::uint8_t FREE_FIELD_INDEX = 255;

// A GIF keeps its sides as 16-bit numbers; a changed pixel's offset is kept in 32 bits.
static_assert(MAX_SIDE <= 0xFFFF, "a movie's sides fit GIF's screen");
static_assert(std::uint64_t{MAX_SIDE} * MAX_SIDE <= std::uint64_t{1} << 32,
              "a pixel's offset fits 32 bits");

PixelRect clippedTo(const PixelRect& rect, const PixelRect& whole) {
    return {std::max(rect.left, whole.left), std::max(rect.top, whole.top),
            std::min(rect.right, whole.right), std::min(rect.bottom, whole.bottom)};
}

std::size_t pixelsOf(std::int32_t width, std::int32_t height) {
    assert(width >= 1 && width <= MAX_SIDE && height >= 1 && height <= MAX_SIDE);
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// The colour table index of a pixel: its blue byte, which for a grey is its grey level.
GifPixelType indexOf(Pixel pixel) { return static_cast<GifPixelType>(pixel & 0xFFU); }

// The transparent index when a frame's changed pixels leave it free: a grey that no picture of
// the field has (its frame is 0, its free cells 255, its crystals 25 to 224).
constexpr int PREFERRED_TRANSPARENT_INDEX = 1;

// The most bytes of one sub-block of image data.
constexpr std::size_t MAX_SUB_BLOCK_BYTES = 255;

// Pixels compared at once while looking for changes.
constexpr std::int32_t COMPARED_CHUNK = 16;

// Whether the indices of COMPARED_CHUNK pixels differ from those shown. Only frames given a
// rectangle, and the first frame after a run start, compare pixels this way: frames given their
// painted pixels look at those alone. SSE2 intrinsics here measured no faster than this plain
// loop (100 runs cut after 10 steps, each start comparing the whole picture: 0.166 s of
// processor time with them, 0.158 s without), so the compiler is left to vectorise it.
bool chunkDiffers(const Pixel* pixels, const std::uint8_t* shown) {
    std::uint32_t difference = 0;
    for (std::int32_t i = 0; i < COMPARED_CHUNK; ++i) {
        difference |= (pixels[i] ^ shown[i]) & 0xFFU;
    }
    return difference != 0;
}

// An index that no changed pixel uses, the preferred one if it is free; NO_TRANSPARENT_COLOR
// when every index is used.
int unusedIndex(const std::array<bool, GifMovie::INDEX_COUNT>& used) {
    if (!used[PREFERRED_TRANSPARENT_INDEX]) {
        return PREFERRED_TRANSPARENT_INDEX;
    }
    const auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? NO_TRANSPARENT_COLOR : static_cast<int>(free - used.begin());
}

} // namespace

GifMovie::GifMovie(ByteSink sink, std::int32_t width, std::int32_t height, int frameCentiseconds,
                   std::string comment)
    : sink_(std::move(sink))
    , width_(width)
    , height_(height)
    , frameCentiseconds_(std::clamp(frameCentiseconds, 0, MAX_FRAME_CENTISECONDS))
    , comment_(std::move(comment))
    , output_(OUTPUT_BUFFER_BYTES)
    , shown_(pixelsOf(width, height))
    , changedOffsets_(shown_.size())
    , changedIndices_(shown_.size())
    , coder_(std::make_unique<GifLzwCoder>(shown_.size())) {}

GifMovie::~GifMovie() {
    if (gif_ != nullptr) {
        // Only frees giflib's memory: the trailer it writes is dropped.
        discarding_ = true;
        EGifCloseFile(gif_, nullptr);
    }
}

int GifMovie::writeToBuffer(GifFileType* gif, const std::uint8_t* bytes, int size) {
    auto& movie = *static_cast<GifMovie*>(gif->UserData);
    if (movie.discarding_) {
        return size;
    }
    // giflib does not check every write it makes: after a refusal the sink hears nothing more.
    if (movie.failed_) {
        return 0;
    }
    auto remaining = static_cast<std::size_t>(size);
    while (remaining > 0) {
        if (movie.outputSize_ == movie.output_.size() && !movie.flush()) {
            // A short count is how giflib learns that the output failed.
            return 0;
        }
        const std::size_t chunk = std::min(remaining, movie.output_.size() - movie.outputSize_);
        std::memcpy(movie.output_.data() + movie.outputSize_, bytes, chunk);
        movie.outputSize_ += chunk;
        bytes += chunk;
        remaining -= chunk;
    }
    return size;
}

bool GifMovie::flush() {
    if (outputSize_ == 0) {
        return true;
    }
    if (!sink_(output_.data(), outputSize_)) {
        return fail("the output could not be written");
    }
    outputSize_ = 0;
    return true;
}

bool GifMovie::fail(std::string reason) {
    if (!failed_) {
        failed_ = true;
        error_ = std::move(reason);
    }
    return false;
}

bool GifMovie::failWithGifError(const char* what) {
    // A refusing sink is the first cause; giflib only reports it as a failed write.
    if (failed_) {
        return false;
    }
    const char* detail = GifErrorString(gif_->Error);
    return fail(std::string(what) + ": " + (detail != nullptr ? detail : "unknown giflib error"));
}

bool GifMovie::begin() {
    int openError = 0;
    gif_ = EGifOpen(this, &GifMovie::writeToBuffer, &openError);
    if (gif_ == nullptr) {
        const char* detail = GifErrorString(openError);
        return fail(std::string("the GIF could not be started: ") +
                    (detail != nullptr ? detail : "unknown giflib error"));
    }
    // The graphic control and application extensions need GIF 89a.
    EGifSetGifVersion(gif_, true);

    std::array<GifColorType, GREY_LEVELS> greys{};
    for (int grey = 0; grey < GREY_LEVELS; ++grey) {
        const auto level = static_cast<GifByteType>(grey);
        greys[static_cast<std::size_t>(grey)] = {level, level, level};
    }
    ColorMapObject* colourTable = GifMakeMapObject(GREY_LEVELS, greys.data());
    if (colourTable == nullptr) {
        return fail("the GIF's colour table could not be made");
    }
    // giflib keeps its own copy of the table.
    const int screen = EGifPutScreenDesc(gif_, width_, height_, COLOUR_RESOLUTION_BITS,
                                         BACKGROUND_INDEX, colourTable);
    GifFreeMapObject(colourTable);
    if (screen != GIF_OK) {
        return failWithGifError("the GIF's screen could not be written");
    }

    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, static_cast<int>(LOOP_EXTENSION_NAME.size()),
                              LOOP_EXTENSION_NAME.data()) != GIF_OK ||
        EGifPutExtensionBlock(gif_, static_cast<int>(LOOP_FOREVER.size()), LOOP_FOREVER.data()) !=
            GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK) {
        return failWithGifError("the GIF's loop could not be written");
    }
    // giflib cuts the comment into sub-blocks of at most 255 bytes.
    if (!comment_.empty() && EGifPutComment(gif_, comment_.c_str()) != GIF_OK) {
        return failWithGifError("the GIF's comment could not be written");
    }
    return true;
}

// Takes the pixels that differ from what is shown into the frame's changes. Its state is kept
// in a local object that does not escape, so the compiler holds it in registers: as members of
// the movie, every store of an index (which may alias anything) sent it back to memory, and a
// default run's movie with a frame every 10th step cost 0.32 of the run where it now costs 0.25
// (kristall_bench_movie).
class GifMovie::ChangeCollector {
public:
    ChangeCollector(GifMovie& movie, const Picture& picture, Changes& changes)
        : width_(static_cast<std::size_t>(picture.width()))
        , pixels_(picture.data())
        , shown_(movie.shown_.data())
        , offsets_(movie.changedOffsets_.data())
        , indices_(movie.changedIndices_.data())
        , indexUsed_(changes.indexUsed.data())
        , left_(changes.left)
        , top_(changes.top)
        , right_(changes.right)
        , bottom_(changes.bottom) {}

    [[gnu::always_inline]] void take(std::int32_t x, std::int32_t y) {
        const std::size_t offset =
            static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x);
        const GifPixelType index = indexOf(pixels_[offset]);
        if (index == shown_[offset]) {
            return;
        }
        shown_[offset] = index;
        offsets_[count_] = static_cast<std::uint32_t>(offset);
        indices_[count_] = index;
        ++count_;
        indexUsed_[index] = true;
        left_ = std::min(left_, x);
        right_ = std::max(right_, x + 1);
        top_ = std::min(top_, y);
        bottom_ = y + 1;
    }

    // Gives the changes their bounds and the movie the number taken.
    void finish(GifMovie& movie, Changes& changes) const {
        changes.left = left_;
        changes.top = top_;
        changes.right = right_;
        changes.bottom = bottom_;
        movie.changedCount_ = count_;
    }

private:
    std::size_t width_;
    const Pixel* pixels_;
    std::uint8_t* shown_;
    std::uint32_t* offsets_;
    std::uint8_t* indices_;
    bool* indexUsed_;
    std::size_t count_ = 0;
    std::int32_t left_;
    std::int32_t top_;
    std::int32_t right_;
    std::int32_t bottom_;
};

GifMovie::Changes GifMovie::collectChanges(const Picture& picture, const PixelRect& area) {
    Changes changes;
    ChangeCollector collector(*this, picture, changes);
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        const std::size_t rowStart = picture.offset(0, y);
        const Pixel* pixels = picture.data() + rowStart;
        const std::uint8_t* shown = shown_.data() + rowStart;
        // Most pixels are unchanged: a whole chunk is compared at once and only a chunk with a
        // difference is looked at pixel by pixel.
        std::int32_t x = area.left;
        for (; x + COMPARED_CHUNK <= area.right; x += COMPARED_CHUNK) {
            if (chunkDiffers(pixels + x, shown + x)) {
                for (std::int32_t inChunk = x; inChunk < x + COMPARED_CHUNK; ++inChunk) {
                    collector.take(inChunk, y);
                }
            }
        }
        for (; x < area.right; ++x) {
            collector.take(x, y);
        }
    }
    collector.finish(*this, changes);
    return changes;
}

GifMovie::Changes GifMovie::collectPainted(const Picture& picture, PaintedPixels& painted) {
    Changes changes;
    ChangeCollector collector(*this, picture, changes);
    painted.takeEach([&collector](std::int32_t x, std::int32_t y) { collector.take(x, y); });
    collector.finish(*this, changes);
    return changes;
}

bool GifMovie::startFrame(const PixelRect& area, int transparentIndex) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = frameCentiseconds_;
    control.TransparentColor = transparentIndex;
    std::array<GifByteType, CONTROL_EXTENSION_BYTES> controlBytes{};
    EGifGCBToExtension(&control, controlBytes.data());
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlBytes.size()),
                         controlBytes.data()) != GIF_OK) {
        return failWithGifError("a frame's timing could not be written");
    }
    if (EGifPutImageDesc(gif_, area.left, area.top, area.width(), area.height(), false, nullptr) !=
        GIF_OK) {
        return failWithGifError("a frame could not be started");
    }
    return true;
}

bool GifMovie::putOpaqueFrame(const Picture& picture, const PixelRect& area) {
    if (!startFrame(area, NO_TRANSPARENT_COLOR)) {
        return false;
    }
    // A whole picture is mostly the free field: its long stretches go through the coder's short
    // cut for runs.
    coder_->code(FREE_FIELD_INDEX, [&](auto& frame) {
        for (std::int32_t y = area.top; y < area.bottom; ++y) {
            const std::size_t rowStart = picture.offset(area.left, y);
            const std::size_t rowEnd = rowStart + static_cast<std::size_t>(area.width());
            std::size_t run = 0;
            for (std::size_t offset = rowStart; offset < rowEnd; ++offset) {
                const GifPixelType index = indexOf(picture.data()[offset]);
                shown_[offset] = index;
                if (index == FREE_FIELD_INDEX) {
                    ++run;
                    continue;
                }
                frame.run(std::exchange(run, 0));
                frame.pixel(index);
            }
            frame.run(run);
        }
    });
    return putCodes();
}

bool GifMovie::putChangedFrame(const PixelRect& area, std::uint8_t transparentIndex) {
    if (!startFrame(area, transparentIndex)) {
        return false;
    }
    coder_->code(transparentIndex, [&](auto& frame) {
        const auto pictureWidth = static_cast<std::size_t>(width_);
        const auto frameWidth = static_cast<std::size_t>(area.width());
        const auto left = static_cast<std::size_t>(area.left);
        // The changes come in row order, so each one's row is found by moving down from the
        // previous one's: the picture's offset of the row's first pixel and the frame's position
        // of its first pixel in the area.
        std::size_t rowOffset = static_cast<std::size_t>(area.top) * pictureWidth;
        std::size_t rowPosition = 0;
        std::size_t position = 0; // pixels of the frame written, row by row
        for (std::size_t change = 0; change < changedCount_; ++change) {
            const std::size_t offset = changedOffsets_[change];
            while (offset - rowOffset >= pictureWidth) {
                rowOffset += pictureWidth;
                rowPosition += frameWidth;
            }
            const std::size_t changedPosition = rowPosition + (offset - rowOffset - left);
            frame.run(changedPosition - position);
            frame.pixel(changedIndices_[change]);
            position = changedPosition + 1;
        }
        frame.run(frameWidth * static_cast<std::size_t>(area.height()) - position);
    });
    return putCodes();
}

bool GifMovie::putCodes() {
    // giflib has written the code size; the codes follow in sub-blocks of a length byte and at
    // most 255 bytes.
    std::array<GifByteType, MAX_SUB_BLOCK_BYTES + 1> block{};
    const std::uint8_t* codes = coder_->bytes();
    const std::size_t size = coder_->byteCount();
    for (std::size_t start = 0; start < size; start += MAX_SUB_BLOCK_BYTES) {
        const std::size_t length = std::min(MAX_SUB_BLOCK_BYTES, size - start);
        block[0] = static_cast<GifByteType>(length);
        std::memcpy(block.data() + 1, codes + start, length);
        if (EGifPutCodeNext(gif_, block.data()) != GIF_OK) {
            return failWithGifError("a frame could not be written");
        }
    }
    if (EGifPutCodeNext(gif_, nullptr) != GIF_OK) {
        return failWithGifError("a frame could not be ended");
    }
    return true;
}

bool GifMovie::readyForFrame(const Picture& picture) {
    if (failed_) {
        return false;
    }
    if (finished_) {
        return fail("a frame was added after the movie was finished");
    }
    if (picture.width() != width_ || picture.height() != height_) {
        return fail("a frame's picture is not the movie's size");
    }
    return gif_ != nullptr || begin();
}

bool GifMovie::counted(bool written) {
    if (written) {
        ++frameCount_;
    }
    return written;
}

bool GifMovie::addFrame(const Picture& picture, PixelRect changed) {
    if (!readyForFrame(picture)) {
        return false;
    }
    if (frameCount_ == 0) {
        return counted(putOpaqueFrame(picture, wholePicture()));
    }
    return putChanges(picture, collectChanges(picture, clippedTo(changed, wholePicture())));
}

bool GifMovie::addFrame(const Picture& picture, PaintedPixels& painted) {
    if (frameCount_ == 0 || painted.all()) {
        painted.clear();
        return addFrame(picture, wholePicture());
    }
    if (!readyForFrame(picture)) {
        return false;
    }
    return putChanges(picture, collectPainted(picture, painted));
}

bool GifMovie::putChanges(const Picture& picture, const Changes& changes) {
    const PixelRect bounds = changes.bounds();
    const int transparent = unusedIndex(changes.indexUsed);
    if (bounds.empty()) {
        return counted(putChangedFrame(FIRST_PIXEL, static_cast<std::uint8_t>(transparent)));
    }
    if (transparent == NO_TRANSPARENT_COLOR) {
        // Every index is taken by some changed pixel: the rectangle is written as it is, which
        // for its unchanged pixels is what is shown already.
        return counted(putOpaqueFrame(picture, bounds));
    }
    return counted(putChangedFrame(bounds, static_cast<std::uint8_t>(transparent)));
}

bool GifMovie::finish() {
    if (failed_) {
        return false;
    }
    if (finished_) {
        return fail("the movie was finished twice");
    }
    finished_ = true;
    if (gif_ == nullptr && !begin()) {
        return false;
    }
    // EGifCloseFile frees the file whatever happens and does not report a failed trailer
    // write; writeToBuffer records that one in failed_.
    int closeError = 0;
    const int closed = EGifCloseFile(std::exchange(gif_, nullptr), &closeError);
    if (failed_) {
        return false;
    }
    if (closed != GIF_OK) {
        const char* detail = GifErrorString(closeError);
        return fail(std::string("the GIF could not be ended: ") +
                    (detail != nullptr ? detail : "unknown giflib error"));
    }
    return flush();
}

} // namespace kristall::media
