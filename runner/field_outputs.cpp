/*
 * Gives each kind of per-field output a writer of its own and plays them in order through
 * FieldOutputs. EndOfFieldFile encodes a picture or label image in one go at the field's end,
 * MovieFile streams frames through a callback into its target, and FrameFiles writes a file for
 * each frame at once. Finished pictures, labels and movies move to the output set, except that "-"
 * is written directly to the set's standard output. Errors travel as texts, empty for success, and
 * FieldOutputs stops at the first.
 */
#include "runner/field_outputs.h"

#include "media/gif_movie.h"
#include "media/label_png.h"
#include "media/label_tiff.h"
#include "media/png_encoder.h"
#include "output/checked_file.h"
#include "output/messages.h"
#include "runner/field_provenance.h"
#include "runner/frame_names.h"
#include "runner/run_manifest.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kristall::runner {

namespace {

// Dividing by this rounds a frame's time down to GIF's unit: 45 ms gives 4 hundredths of a second,
// as 40 ms does.
constexpr int MS_PER_CENTISECOND = 10;

// Whether the output goes to the standard output: the one field's file, never tagged.
bool writesStandardOutput(const FieldOutputPlace& place) {
    return place.path == output::STANDARD_OUTPUT_NAME;
}

// A file of the field's end, encoded whole from the last picture or state, finished and handed
// to the output set.
class EndOfFieldFile : public FieldOutput {
public:
    using Encoder = std::vector<std::uint8_t> (*)(const Picture& picture,
                                                  const SimulationState& state,
                                                  const media::Provenance& provenance);

    // encode is a plain function pointer, so the lambdas passed for it cannot capture; they work
    // from their three arguments. notEncoded is kept as a pointer and must outlive the writer.
    EndOfFieldFile(const FieldOutputPlace& place, Encoder encode, const char* notEncoded)
        : place_(place)
        , encode_(encode)
        , notEncoded_(notEncoded) {}

    std::string beginField(const study::Field& field) override {
        // Path and provenance are worked out now because endField is not told which field it ends.
        path_ = study::fieldFilePath(place_.plan->sweep, place_.path, field);
        provenance_ = fieldProvenance(*place_.plan, field, place_.commandLine);
        return {};
    }

    std::string endField(const Picture& picture, const SimulationState& state) override {
        // Encoding comes before any file is opened, so a failed encoding, reported as no bytes,
        // leaves nothing to undo.
        const std::vector<std::uint8_t> bytes = encode_(picture, state, provenance_);
        if (writesStandardOutput(place_)) {
            // The standard output is written as it comes and committed with the set.
            output::OutputFile& standardOutput = place_.outputs->standardOutput();
            if (bytes.empty()) {
                return output::cannotWriteStandardOutput(notEncoded_);
            }
            return standardOutput.write(bytes.data(), bytes.size()) ? std::string()
                                                                    : standardOutput.failureLine();
        }
        if (bytes.empty()) {
            return output::cannotWrite(path_, notEncoded_);
        }
        output::OutputFile file;
        if (std::string error = file.open(path_); !error.empty()) {
            return output::cannotWrite(path_, error);
        }
        // The short circuit keeps finish from running after a failed write, and failureLine words
        // either failure.
        if (!file.write(bytes.data(), bytes.size()) || !file.finish().empty()) {
            return file.failureLine();
        }
        place_.outputs->addFinished(std::move(file));
        return {};
    }

private:
    FieldOutputPlace place_;
    Encoder encode_;
    const char* notEncoded_;
    std::string path_;
    media::Provenance provenance_;
};

// The movie of the field's runs, one frame at a time into its file.
class MovieFile : public FieldOutput {
public:
    explicit MovieFile(const FieldOutputPlace& place)
        : place_(place) {}

    bool wantsFrames() const override { return true; }
    bool wantsPaintedPixels() const override { return true; }

    std::string beginField(const study::Field& field) override {
        // Set again for each field; endField and failure() later compare it with file_ to tell the
        // two destinations apart.
        target_ = &file_;
        if (writesStandardOutput(place_)) {
            target_ = &place_.outputs->standardOutput();
        } else {
            const std::string path = study::fieldFilePath(place_.plan->sweep, place_.path, field);
            if (std::string error = file_.open(path); !error.empty()) {
                return output::cannotWrite(path, error);
            }
        }
        // The callback captures this copy and not the writer, so it keeps writing to the same file
        // whatever target_ becomes. When that is file_, the writer must not move while movie_
        // lives.
        output::OutputFile* file = target_;
        // The movie's size is taken from the field, since a sweep may play fields of several
        // sizes.
        movie_ = std::make_unique<media::GifMovie>(
            [file](const void* data, std::size_t size) { return file->write(data, size); },
            field.shape.width, field.shape.height, place_.frameMs / MS_PER_CENTISECOND,
            media::provenanceLines(fieldProvenance(*place_.plan, field, place_.commandLine)));
        return {};
    }

    std::string addFrame(Picture& picture, std::int32_t, std::int32_t) override {
        // Needs the movie_ that a successful beginField made.
        return movie_->addFrame(picture, picture.painted()) ? std::string() : failure();
    }

    std::string endField(const Picture&, const SimulationState&) override {
        // A movie that could not be finished is never committed: the old file stays.
        std::string error;
        // The movie is finished before its file, because whatever it still has to write goes
        // through the callback into that file.
        if (!movie_->finish()) {
            error = failure();
        } else if (target_ != &file_) {
            // The standard output is committed with the set.
        } else if (!file_.finish().empty()) {
            error = file_.failureLine();
        } else {
            place_.outputs->addFinished(std::move(file_));
        }
        // Reached on success as well, when file_ has been moved from or, for the standard output,
        // never opened. It has to follow failure(), which reads movie_.
        abandonField();
        return error;
    }

    void abandonField() override {
        movie_.reset();
        // Only file_ is discarded; what was already written to the standard output stays with the
        // output set.
        file_.discard();
    }

private:
    std::string failure() const {
        // The file's own reason (a full disk, a size limit) says more than the movie's.
        if (!target_->error().empty()) {
            return target_->failureLine();
        }
        // file_ has no path of its own when the movie goes to the standard output, so that case is
        // worded differently.
        return target_ == &file_ ? output::cannotWrite(file_.path(), movie_->error())
                                 : output::cannotWriteStandardOutput(movie_->error());
    }

    FieldOutputPlace place_;
    output::OutputFile file_;
    output::OutputFile* target_ = &file_; // file_, or the standard output
    std::unique_ptr<media::GifMovie> movie_;
};

// The movie's frames, each a PNG file of its own, committed as it comes.
class FrameFiles : public FieldOutput {
public:
    explicit FrameFiles(const FieldOutputPlace& place)
        : place_(place) {}

    bool wantsFrames() const override { return true; }

    std::string beginField(const study::Field& field) override {
        field_ = field;
        provenance_ = fieldProvenance(*place_.plan, field, place_.commandLine);
        return {};
    }

    // Each frame records its field, then its run and step.
    std::string addFrame(Picture& picture, std::int32_t run, std::int32_t step) override {
        const std::string path = framePath(*place_.plan, place_.path, field_, run, step);
        // A fresh copy for each frame: appending to provenance_ itself would make the second
        // frame's description name the first frame's run and step as well.
        media::Provenance provenance = provenance_;
        provenance.description +=
            ", frame of run " + std::to_string(run) + " step " + std::to_string(step);
        const std::vector<std::uint8_t> png = media::encodePng(picture, provenance);
        const std::string error = png.empty()
                                      ? media::PNG_NOT_ENCODED
                                      : output::writeWholeFile(path, png.data(), png.size());
        if (!error.empty()) {
            return output::cannotWrite(path, error);
        }
        // Recorded only once the file is written, so the manifest does not list a frame that
        // failed.
        place_.frames->add(std::string(place_.option), path);
        return {};
    }

private:
    FieldOutputPlace place_;
    study::Field field_;
    media::Provenance provenance_;
};

} // namespace

bool namesTiff(std::string_view path) {
    // Compares from the last character backwards; the size test keeps the walk inside path. Only
    // path's characters are lowered, so the ending must be given in lower case: "Map.TIF" matches
    // ".tif". The cast is needed because std::tolower is undefined for negative values, which a
    // char above 0x7F can be.
    const auto endsIn = [path](std::string_view ending) {
        return path.size() >= ending.size() &&
               std::equal(ending.rbegin(), ending.rend(), path.rbegin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    return endsIn(".tif") || endsIn(".tiff");
}

std::unique_ptr<FieldOutput> makePictureOutput(const FieldOutputPlace& place) {
    return std::make_unique<EndOfFieldFile>(
        place,
        [](const Picture& picture, const SimulationState&, const media::Provenance& provenance) {
            return media::encodePng(picture, provenance);
        },
        media::PNG_NOT_ENCODED);
}

std::unique_ptr<FieldOutput> makeLabelsOutput(const FieldOutputPlace& place) {
    // The name given decides, not each field's own path, so all fields of a sweep share one
    // format, and "-" yields a PNG. labelRefusal asks the same namesTiff and knows this output by
    // this function's address, so the format choice and the crystal limit must change together.
    if (namesTiff(place.path)) {
        return std::make_unique<EndOfFieldFile>(
            place,
            [](const Picture&, const SimulationState& state, const media::Provenance& provenance) {
                return media::encodeLabelTiff(state, provenance);
            },
            media::LABEL_TIFF_NOT_ENCODED);
    }
    return std::make_unique<EndOfFieldFile>(
        place,
        [](const Picture&, const SimulationState& state, const media::Provenance& provenance) {
            return media::encodeLabelPng(state, provenance);
        },
        media::LABEL_PNG_NOT_ENCODED);
}

std::unique_ptr<FieldOutput> makeMovieOutput(const FieldOutputPlace& place) {
    return std::make_unique<MovieFile>(place);
}

std::unique_ptr<FieldOutput> makeFramesOutput(const FieldOutputPlace& place) {
    return std::make_unique<FrameFiles>(place);
}

FieldOutputs::FieldOutputs(std::vector<std::unique_ptr<FieldOutput>> outputs)
    : outputs_(std::move(outputs)) {}

bool FieldOutputs::wantsFrames() const {
    // One output that wants frames is enough. The others then get addFrame calls too, which the
    // base class answers by doing nothing.
    return std::any_of(outputs_.begin(), outputs_.end(),
                       [](const auto& output) { return output->wantsFrames(); });
}

bool FieldOutputs::wantsPaintedPixels() const {
    return std::any_of(outputs_.begin(), outputs_.end(),
                       [](const auto& output) { return output->wantsPaintedPixels(); });
}

std::string FieldOutputs::beginField(const study::Field& field) {
    for (const auto& output : outputs_) {
        // Outputs begun before the failing one stay open until abandonField is called.
        if (std::string error = output->beginField(field); !error.empty()) {
            return error;
        }
    }
    return {};
}

std::string FieldOutputs::addFrame(Picture& picture, std::int32_t run, std::int32_t step) {
    for (const auto& output : outputs_) {
        // A failure keeps this frame from the outputs that follow, while those before it have
        // already taken it.
        if (std::string error = output->addFrame(picture, run, step); !error.empty()) {
            return error;
        }
    }
    return {};
}

std::string FieldOutputs::endField(const Picture& picture, const SimulationState& state) {
    for (const auto& output : outputs_) {
        if (std::string error = output->endField(picture, state); !error.empty()) {
            // This reaches every output, also those that ended well and the one that failed. A
            // writer's abandonField must therefore bear a call after endField and a second call in
            // a row, as MovieFile's endField already makes one. Files already handed to the output
            // set are not taken back here.
            abandonField();
            return error;
        }
    }
    return {};
}

void FieldOutputs::abandonField() {
    for (const auto& output : outputs_) {
        output->abandonField();
    }
}

} // namespace kristall::runner
