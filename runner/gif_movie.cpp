#include "gif_movie.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kristall::runner {

namespace {

constexpr int GREY_LEVELS = 256;
constexpr int COLOUR_RESOLUTION_BITS = 8;
constexpr int BACKGROUND_INDEX = 0;

// The NETSCAPE2.0 application extension: its 11-byte name, then a sub-block of sub-block id 1
// and a little-endian loop count, 0 meaning forever.
constexpr std::array<GifByteType, 11> LOOP_EXTENSION_NAME{'N', 'E', 'T', 'S', 'C', 'A',
                                                          'P', 'E', '2', '.', '0'};
constexpr std::array<GifByteType, 3> LOOP_FOREVER{1, 0, 0};

// Bytes of a graphic control extension's body.
constexpr std::size_t CONTROL_EXTENSION_BYTES = 4;

constexpr PixelRect WHOLE_PICTURE{0, 0, Picture::SIDE, Picture::SIDE};
constexpr PixelRect FIRST_PIXEL{0, 0, 1, 1};

PixelRect clippedToPicture(const PixelRect& rect) {
    return {std::max(rect.left, WHOLE_PICTURE.left), std::max(rect.top, WHOLE_PICTURE.top),
            std::min(rect.right, WHOLE_PICTURE.right), std::min(rect.bottom, WHOLE_PICTURE.bottom)};
}

// The colour table index of a pixel: its blue byte, which for a grey is its grey level.
GifPixelType indexOf(Pixel pixel) { return static_cast<GifPixelType>(pixel & 0xFFU); }

} // namespace

GifMovie::GifMovie(ByteSink sink, int frameCentiseconds)
    : sink_(std::move(sink))
    , frameCentiseconds_(std::clamp(frameCentiseconds, 0, MAX_FRAME_CENTISECONDS))
    , output_(OUTPUT_BUFFER_BYTES) {}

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
    const int screen = EGifPutScreenDesc(gif_, Picture::SIDE, Picture::SIDE, COLOUR_RESOLUTION_BITS,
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
    return true;
}

bool GifMovie::putFrame(const Picture& picture, const PixelRect& area) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = frameCentiseconds_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::array<GifByteType, CONTROL_EXTENSION_BYTES> controlBytes{};
    EGifGCBToExtension(&control, controlBytes.data());
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlBytes.size()),
                         controlBytes.data()) != GIF_OK) {
        return failWithGifError("a frame's timing could not be written");
    }

    const std::int32_t width = area.width();
    if (EGifPutImageDesc(gif_, area.left, area.top, width, area.height(), false, nullptr) !=
        GIF_OK) {
        return failWithGifError("a frame could not be started");
    }
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        const Pixel* pixels = picture.data() + Picture::offset(area.left, y);
        std::transform(pixels, pixels + width, row_.begin(), indexOf);
        if (EGifPutLine(gif_, row_.data(), width) != GIF_OK) {
            return failWithGifError("a frame could not be written");
        }
    }
    return true;
}

bool GifMovie::addFrame(const Picture& picture, PixelRect changed) {
    if (failed_) {
        return false;
    }
    if (finished_) {
        return fail("a frame was added after the movie was finished");
    }
    if (gif_ == nullptr && !begin()) {
        return false;
    }
    PixelRect area = frameCount_ == 0 ? WHOLE_PICTURE : clippedToPicture(changed);
    if (area.empty()) {
        area = FIRST_PIXEL;
    }
    if (!putFrame(picture, area)) {
        return false;
    }
    ++frameCount_;
    return true;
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

} // namespace kristall::runner
