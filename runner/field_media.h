#pragma once

// The files of a field beside the tables, as kristall-run writes them: the picture after the last
// run (PNG), the movie of the runs (GIF) and the movie's frames (a PNG each).

#include "media/gif_movie.h"
#include "output/checked_file.h"
#include "runner/command_line.h"
#include "runner/pending_outputs.h"
#include "study/field_files.h"

#include <memory>
#include <string>

namespace kristall::runner {

// A field's picture and movie are finished when the field ends and handed to pending, to be
// committed with every other output at the end; its frames are committed one by one as they
// come, so an interrupted run leaves the frames written so far, each of them whole.
class FieldMedia : public study::FieldFiles {
public:
    FieldMedia(const RunnerCommand& command, PendingOutputs& pending);

    // Whether command asks for any file of a field.
    static bool asksForAny(const RunnerCommand& command);

    bool wantsFrames() const override;
    bool wantsPaintedPixels() const override;
    std::string beginField(const study::Field& field) override;
    std::string addFrame(Picture& picture, std::int32_t run, std::int32_t step) override;
    std::string endField(const Picture& picture) override;
    void abandonField() override;

private:
    std::string moviesFailure();

    std::string finishPng(const Picture& picture);

    const RunnerCommand& command_;
    PendingOutputs& pending_;
    study::Field field_;
    output::OutputFile gifFile_;
    std::unique_ptr<media::GifMovie> movie_;
};

} // namespace kristall::runner
