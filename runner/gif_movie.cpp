#include "gif_movie.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kristall::runner {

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

constexpr PixelRect WHOLE_PICTURE{0, 0, Picture::SIDE, Picture::SIDE};
constexpr PixelRect FIRST_PIXEL{0, 0, 1, 1};

PixelRect clippedToPicture(const PixelRect& rect) {
    return {std::max(rect.left, WHOLE_PICTURE.left), std::max(rect.top, WHOLE_PICTURE.top),
            std::min(rect.right, WHOLE_PICTURE.right), std::min(rect.bottom, WHOLE_PICTURE.bottom)};
}

// The colour table index of a pixel: its blue byte, which for a grey is its grey level.
GifPixelType indexOf(Pixel pixel) { return static_cast<GifPixelType>(pixel & 0xFFU); }

// The transparent index when a frame's changed pixels leave it free: a grey that no picture of
// the field has (its frame is 0, its free cells 255, its crystals 25 to 224).
constexpr int PREFERRED_TRANSPARENT_INDEX = 1;

// Pixels compared at once while looking for changes.
constexpr std::int32_t COMPARED_CHUNK = 16;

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

GifMovie::GifMovie(ByteSink sink, int frameCentiseconds)
    : sink_(std::move(sink))
    , frameCentiseconds_(std::clamp(frameCentiseconds, 0, MAX_FRAME_CENTISECONDS))
    , output_(OUTPUT_BUFFER_BYTES)
    , shown_(static_cast<std::size_t>(CELL_COUNT))
    , changedOffsets_(static_cast<std::size_t>(CELL_COUNT))
    , changedIndices_(static_cast<std::size_t>(CELL_COUNT)) {}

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

GifMovie::Changes GifMovie::collectChanges(const Picture& picture, const PixelRect& area) {
    Changes changes;
    changedCount_ = 0;
    std::int32_t left = Picture::SIDE;
    std::int32_t right = 0;
    std::int32_t top = Picture::SIDE;
    std::int32_t bottom = 0;
    const std::int32_t width = area.width();
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        const std::size_t rowStart = Picture::offset(area.left, y);
        const Pixel* pixels = picture.data() + rowStart;
        std::uint8_t* shown = shown_.data() + rowStart;
        const std::size_t countBefore = changedCount_;
        const auto takeChanged = [&](std::int32_t from, std::int32_t to) {
            for (std::int32_t x = from; x < to; ++x) {
                const GifPixelType index = indexOf(pixels[x]);
                if (index != shown[x]) {
                    shown[x] = index;
                    changedOffsets_[changedCount_] =
                        static_cast<std::uint32_t>(rowStart + static_cast<std::size_t>(x));
                    changedIndices_[changedCount_] = index;
                    ++changedCount_;
                    changes.indexUsed[index] = true;
                }
            }
        };
        // Most pixels are unchanged: a whole chunk is compared at once (the compiler vectorises
        // this loop) and only a chunk with a difference is looked at pixel by pixel.
        std::int32_t x = 0;
        for (; x + COMPARED_CHUNK <= width; x += COMPARED_CHUNK) {
            std::uint32_t difference = 0;
            for (std::int32_t i = x; i < x + COMPARED_CHUNK; ++i) {
                difference |= (pixels[i] ^ shown[i]) & 0xFFU;
            }
            if (difference != 0) {
                takeChanged(x, x + COMPARED_CHUNK);
            }
        }
        takeChanged(x, width);
        if (changedCount_ != countBefore) {
            top = std::min(top, y);
            bottom = y + 1;
            const auto column = [&](std::size_t change) {
                return static_cast<std::int32_t>(changedOffsets_[change] - rowStart) + area.left;
            };
            left = std::min(left, column(countBefore));
            right = std::max(right, column(changedCount_ - 1) + 1);
        }
    }
    changes.bounds = {left, top, right, bottom};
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
    const std::int32_t width = area.width();
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        const std::size_t rowStart = Picture::offset(area.left, y);
        const Pixel* pixels = picture.data() + rowStart;
        std::transform(pixels, pixels + width, row_.begin(), indexOf);
        std::copy_n(row_.begin(), width, shown_.begin() + static_cast<std::ptrdiff_t>(rowStart));
        if (EGifPutLine(gif_, row_.data(), width) != GIF_OK) {
            return failWithGifError("a frame could not be written");
        }
    }
    return true;
}

bool GifMovie::putChangedFrame(const PixelRect& area, std::uint8_t transparentIndex) {
    if (!startFrame(area, transparentIndex)) {
        return false;
    }
    const std::int32_t width = area.width();
    std::size_t change = 0;
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        std::fill_n(row_.begin(), width, transparentIndex);
        const std::size_t rowStart = Picture::offset(area.left, y);
        const std::size_t rowEnd = rowStart + static_cast<std::size_t>(width);
        for (; change < changedCount_ && changedOffsets_[change] < rowEnd; ++change) {
            row_[changedOffsets_[change] - rowStart] = changedIndices_[change];
        }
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
    bool written = false;
    if (frameCount_ == 0) {
        written = putOpaqueFrame(picture, WHOLE_PICTURE);
    } else {
        const Changes changes = collectChanges(picture, clippedToPicture(changed));
        const int transparent = unusedIndex(changes.indexUsed);
        if (changes.bounds.empty()) {
            written = putChangedFrame(FIRST_PIXEL, static_cast<std::uint8_t>(transparent));
        } else if (transparent == NO_TRANSPARENT_COLOR) {
            // Every index is taken by some changed pixel: the rectangle is written as it is,
            // which for its unchanged pixels is what is shown already.
            written = putOpaqueFrame(picture, changes.bounds);
        } else {
            written = putChangedFrame(changes.bounds, static_cast<std::uint8_t>(transparent));
        }
    }
    if (!written) {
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
