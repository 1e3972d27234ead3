/*
 * Writes a field's last picture, its movie and its frames, each skipped when its path is empty.
 * beginField opens the movie's file, addFrame feeds the movie and writes the frame's PNG, and
 * endField finishes the movie, then the picture, and moves their files to pending_. A set movie_
 * marks a movie under way; it writes through a callback into gifFile_.
 */
#include "runner/field_media.h"

#include "media/png_encoder.h"
#include "output/messages.h"
#include "runner/frame_names.h"
#include "study/sweep.h"

namespace kristall::runner {

namespace {

// GIF counts delays in hundredths of a second; the integer division rounds down, so 45 ms gives 4,
// as 40 ms does.
constexpr int MS_PER_CENTISECOND = 10;

} // namespace

FieldMedia::FieldMedia(const RunnerCommand& command, PendingOutputs& pending)
    : command_(command)
    , pending_(pending) {}

bool FieldMedia::asksForAny(const RunnerCommand& command) {
    return !command.pngPath.empty() || !command.gifPath.empty() || !command.framesFolder.empty();
}

bool FieldMedia::wantsFrames() const {
    return !command_.gifPath.empty() || !command_.framesFolder.empty();
}

// Only the movie reads picture.painted(); a frame's PNG is encoded from the whole picture.
bool FieldMedia::wantsPaintedPixels() const { return !command_.gifPath.empty(); }

std::string FieldMedia::beginField(const study::Field& field) {
    // Kept because addFrame and finishPng need the field to name their files and are not given it.
    field_ = field;
    if (!command_.gifPath.empty()) {
        const std::string path = study::fieldFilePath(command_.plan.sweep, command_.gifPath, field);
        if (std::string error = gifFile_.open(path); !error.empty()) {
            return output::cannotWrite(path, error);
        }
        // The callback holds this address, so the object must stay in place while movie_ lives.
        output::OutputFile* file = &gifFile_;
        movie_ = std::make_unique<media::GifMovie>(
            [file](const void* data, std::size_t size) { return file->write(data, size); },
            command_.frameMs / MS_PER_CENTISECOND);
    }
    return {};
}

std::string FieldMedia::moviesFailure() {
    // The file's own reason (a full disk, a size limit) says more than the movie's.
    const std::string& reason = gifFile_.error().empty() ? movie_->error() : gifFile_.error();
    return output::cannotWrite(gifFile_.path(), reason);
}

std::string FieldMedia::addFrame(Picture& picture, std::int32_t run, std::int32_t step) {
    if (movie_ && !movie_->addFrame(picture, picture.painted())) {
        return moviesFailure();
    }
    if (!command_.framesFolder.empty()) {
        const std::string path = framePath(command_, field_, run, step);
        const std::vector<std::uint8_t> png = media::encodePng(picture);
        // An empty result is the encoder's way of reporting failure.
        const std::string error = png.empty()
                                      ? media::PNG_NOT_ENCODED
                                      : output::writeWholeFile(path, png.data(), png.size());
        if (!error.empty()) {
            return output::cannotWrite(path, error);
        }
    }
    return {};
}

std::string FieldMedia::endField(const Picture& picture) {
    if (movie_) {
        // A movie that could not be finished is never committed: the old file stays.
        std::string error;
        if (!movie_->finish()) {
            error = moviesFailure();
        } else if (!gifFile_.finish().empty()) {
            error = gifFile_.failureLine();
        } else {
            pending_.add(std::move(gifFile_));
        }
        // Runs on success too, after gifFile_ was moved from, and relies on discard leaving the
        // file now in pending_ alone. The error text is taken earlier because it reads movie_ and
        // gifFile_.
        abandonField();
        if (!error.empty()) {
            return error;
        }
    }
    return command_.pngPath.empty() ? std::string() : finishPng(picture);
}

std::string FieldMedia::finishPng(const Picture& picture) {
    const std::string path = study::fieldFilePath(command_.plan.sweep, command_.pngPath, field_);
    output::OutputFile file;
    if (std::string error = file.open(path); !error.empty()) {
        return output::cannotWrite(path, error);
    }
    const std::vector<std::uint8_t> png = media::encodePng(picture);
    if (png.empty()) {
        return output::cannotWrite(path, media::PNG_NOT_ENCODED);
    }
    // finish is reached only after a complete write; a file that fails either step never gets to
    // pending_.
    if (!file.write(png.data(), png.size()) || !file.finish().empty()) {
        return file.failureLine();
    }
    pending_.add(std::move(file));
    return {};
}

void FieldMedia::abandonField() {
    movie_.reset();
    gifFile_.discard();
}

} // namespace kristall::runner
