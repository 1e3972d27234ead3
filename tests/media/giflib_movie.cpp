/*
 * Builds an animated grey GIF in memory through giflib, one picture at a time. Opening the encoder
 * writes the screen, the grey table and the loop block, then each added picture is reduced to its
 * difference from the one before and written as a control block, an image descriptor and rows.
 * Everything giflib emits arrives through a write callback in a single byte vector, which is
 * handed out when the file is closed. Closing gives up the giflib handle, so it has to be the last
 * call.
 */
#include "giflib_movie.h"

#include <gif_lib.h>

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace kristall::media {

namespace {

constexpr int GREYS = 256;
constexpr int COLOUR_RESOLUTION_BITS = 8;
constexpr int BACKGROUND_INDEX = 0;
constexpr int PREFERRED_TRANSPARENT_INDEX = 1;
constexpr PixelRect FIRST_PIXEL{0, 0, 1, 1};

// Reads the error code from the handle, so it serves only while the handle is open; a failed open
// or close is reported without it.
void check(int result, GifFileType* gif, const char* what) {
    if (result != GIF_OK) {
        const char* detail = GifErrorString(gif->Error);
        throw std::runtime_error(std::string("giflib: ") + what + ": " +
                                 (detail != nullptr ? detail : "?"));
    }
}

// Entry i of the colour table is grey i, so a pixel's low byte is its index without any lookup.
std::uint8_t indexAt(const Picture& picture, std::size_t offset) {
    return static_cast<std::uint8_t>(picture.data()[offset] & 0xFFU);
}

} // namespace

GiflibMovie::GiflibMovie(std::int32_t width, std::int32_t height, int frameCentiseconds)
    : width_(width)
    , height_(height)
    , frameCentiseconds_(frameCentiseconds) {
    int error = 0;
    gif_ = EGifOpen(this, &GiflibMovie::append, &error);
    if (gif_ == nullptr) {
        throw std::runtime_error("giflib: EGifOpen failed");
    }
    // Has to come before the screen descriptor, because giflib writes the version stamp along with
    // it.
    EGifSetGifVersion(gif_, true);
    std::array<GifColorType, GREYS> greys{};
    for (int grey = 0; grey < GREYS; ++grey) {
        const auto level = static_cast<GifByteType>(grey);
        greys[static_cast<std::size_t>(grey)] = {level, level, level};
    }
    ColorMapObject* table = GifMakeMapObject(GREYS, greys.data());
    const int screen =
        EGifPutScreenDesc(gif_, width_, height_, COLOUR_RESOLUTION_BITS, BACKGROUND_INDEX, table);
    // giflib keeps its own copy of the table. Freeing ours before the check means a throw cannot
    // leak it.
    GifFreeMapObject(table);
    check(screen, gif_, "screen");

    const std::array<GifByteType, 11> name{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block number 1, then the loop count as 16 bits, low byte first: 0 means forever.
    const std::array<GifByteType, 3> loopForever{1, 0, 0};
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), gif_, "loop");
    check(EGifPutExtensionBlock(gif_, static_cast<int>(name.size()), name.data()), gif_, "loop");
    check(EGifPutExtensionBlock(gif_, static_cast<int>(loopForever.size()), loopForever.data()),
          gif_, "loop");
    check(EGifPutExtensionTrailer(gif_), gif_, "loop");
}

GiflibMovie::~GiflibMovie() {
    if (gif_ != nullptr) {
        EGifCloseFile(gif_, nullptr);
    }
}

// giflib takes a count other than size as a failed write.
int GiflibMovie::append(GifFileType* gif, const std::uint8_t* bytes, int size) {
    auto& movie = *static_cast<GiflibMovie*>(gif->UserData);
    movie.bytes_.insert(movie.bytes_.end(), bytes, bytes + size);
    return size;
}

void GiflibMovie::addFrame(const Picture& picture) {
    if (picture.width() != width_ || picture.height() != height_) {
        throw std::runtime_error("a picture of another size than the movie's");
    }
    const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::vector<std::uint8_t> indices(pixels);
    for (std::size_t offset = 0; offset < pixels; ++offset) {
        indices[offset] = indexAt(picture, offset);
    }
    if (shown_.empty()) {
        putFrame({0, 0, width_, height_}, NO_TRANSPARENT_COLOR, indices);
        shown_ = std::move(indices);
        return;
    }

    PixelRect changed;
    // Marks the new greys of changed pixels only, since unchanged ones are about to give up their
    // own index. If the changes use 0 and 1, the search below settles on 2.
    std::array<bool, GREYS> used{};
    for (std::int32_t y = 0; y < height_; ++y) {
        for (std::int32_t x = 0; x < width_; ++x) {
            const std::size_t offset = offsetOf(x, y);
            if (indices[offset] != shown_[offset]) {
                changed = changed.united({x, y, x + 1, y + 1});
                used[indices[offset]] = true;
            }
        }
    }
    int transparent = NO_TRANSPARENT_COLOR;
    if (!used[PREFERRED_TRANSPARENT_INDEX]) {
        transparent = PREFERRED_TRANSPARENT_INDEX;
    } else {
        for (int index = 0; index < GREYS && transparent == NO_TRANSPARENT_COLOR; ++index) {
            if (!used[static_cast<std::size_t>(index)]) {
                transparent = index;
            }
        }
    }
    std::vector<std::uint8_t> frame = indices;
    if (transparent != NO_TRANSPARENT_COLOR) {
        for (std::size_t offset = 0; offset < pixels; ++offset) {
            if (indices[offset] == shown_[offset]) {
                frame[offset] = static_cast<std::uint8_t>(transparent);
            }
        }
    }
    putFrame(changed.empty() ? FIRST_PIXEL : changed, transparent, frame);
    // Keeps the real greys, not frame: its transparent markers would make the next comparison see
    // false changes.
    shown_ = std::move(indices);
}

void GiflibMovie::putFrame(const PixelRect& rect, int transparentIndex,
                           const std::vector<std::uint8_t>& indices) {
    GraphicsControlBlock control{};
    // The previous picture must stay on the screen, or transparent pixels would have nothing to
    // show through.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = frameCentiseconds_;
    control.TransparentColor = transparentIndex;
    std::array<GifByteType, 4> controlBytes{};
    EGifGCBToExtension(&control, controlBytes.data());
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlBytes.size()),
                           controlBytes.data()),
          gif_, "control");
    check(EGifPutImageDesc(gif_, rect.left, rect.top, rect.width(), rect.height(), false, nullptr),
          gif_, "image");
    std::vector<GifPixelType> line(static_cast<std::size_t>(rect.width()));
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
        for (std::int32_t x = rect.left; x < rect.right; ++x) {
            // indices spans the whole picture while line starts at the rectangle's left edge: with
            // left 3, column 5 lands in line[2].
            line[static_cast<std::size_t>(x - rect.left)] = indices[offsetOf(x, y)];
        }
        check(EGifPutLine(gif_, line.data(), rect.width()), gif_, "line");
    }
}

std::vector<std::uint8_t> GiflibMovie::finish() {
    int error = 0;
    // Clearing gif_ first keeps the destructor from closing the handle again, even if this throws.
    // Closing still appends the trailer, so bytes_ is moved out only afterwards.
    const int closed = EGifCloseFile(std::exchange(gif_, nullptr), &error);
    if (closed != GIF_OK) {
        throw std::runtime_error("giflib: EGifCloseFile failed");
    }
    return std::move(bytes_);
}

} // namespace kristall::media
