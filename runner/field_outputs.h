#pragma once

// The files a field writes beside the tables (its picture, its label image, its movie, its
// frames), each output with a writer of its own, and the one object that plays them all for the
// study.

#include "media/provenance.h"
#include "output/output_set.h"
#include "simulation/picture.h"
#include "simulation/state.h"
#include "study/field_files.h"
#include "study/plan.h"
#include "study/sweep.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kristall::runner {

class WrittenFiles;

// What a field's writers need of the command: where each writes, and what takes the files they
// finish.
struct FieldOutputPlace {
    const study::StudyPlan* plan;
    std::string path;           // the name given, for a single field (a folder for frames);
                                // "-": outputs->standardOutput(), for the one field played
    output::OutputSet* outputs; // takes the finished files, committed with every other output
    std::int32_t frameMs;       // a movie frame's time
    std::string commandLine;    // the command as quotedCommand gives it, for the files to record
    WrittenFiles* frames;       // takes each frame file written, for the manifest
    std::string_view option;    // the output's option, as the manifest names it
};

// One per-field output on one thread, one field at a time: beginField, any number of addFrame
// calls, then endField or abandonField. Each call that can fail returns the line that reports
// why, or an empty text.
class FieldOutput {
public:
    virtual ~FieldOutput() = default;
    virtual bool wantsFrames() const { return false; }
    virtual bool wantsPaintedPixels() const { return false; }
    [[nodiscard]] virtual std::string beginField(const study::Field& /*field*/) { return {}; }
    [[nodiscard]] virtual std::string addFrame(Picture& /*picture*/, std::int32_t /*run*/,
                                               std::int32_t /*step*/) {
        return {};
    }
    // The field's runs are over: picture and state are the last run's.
    [[nodiscard]] virtual std::string endField(const Picture& /*picture*/,
                                               const SimulationState& /*state*/) {
        return {};
    }
    virtual void abandonField() {}

protected:
    FieldOutput() = default;
    FieldOutput(const FieldOutput&) = default;
    FieldOutput& operator=(const FieldOutput&) = default;
};

using FieldOutputMaker = std::unique_ptr<FieldOutput> (*)(const FieldOutputPlace& place);

// The writers of the picture after the last run (PNG), of its crystals' label image (32-bit
// TIFF for a name ending in .tif or .tiff, 16-bit PNG otherwise), of the movie (GIF) and of the
// frames (a PNG each).
std::unique_ptr<FieldOutput> makePictureOutput(const FieldOutputPlace& place);
std::unique_ptr<FieldOutput> makeLabelsOutput(const FieldOutputPlace& place);

// Whether a label image of this name is a TIFF: its name ends in .tif or .tiff, in any case.
bool namesTiff(std::string_view path);
// The most crystals a 16-bit PNG label image numbers.
inline constexpr std::int64_t MAX_PNG_LABEL = 65535;
std::unique_ptr<FieldOutput> makeMovieOutput(const FieldOutputPlace& place);
std::unique_ptr<FieldOutput> makeFramesOutput(const FieldOutputPlace& place);

// A field's files for the study: every per-field output asked for, played together. A picture,
// label image or movie is finished when its field ends and handed to the output set, to be
// committed with every other output at the end; frames are committed one by one as they come,
// so an interrupted run leaves the frames written so far, each of them whole.
class FieldOutputs : public study::FieldFiles {
public:
    explicit FieldOutputs(std::vector<std::unique_ptr<FieldOutput>> outputs);

    bool wantsFrames() const override;
    bool wantsPaintedPixels() const override;
    [[nodiscard]] std::string beginField(const study::Field& field) override;
    [[nodiscard]] std::string addFrame(Picture& picture, std::int32_t run,
                                       std::int32_t step) override;
    [[nodiscard]] std::string endField(const Picture& picture,
                                       const SimulationState& state) override;
    void abandonField() override;

private:
    std::vector<std::unique_ptr<FieldOutput>> outputs_;
};

} // namespace kristall::runner
