#pragma once

// Plays the runs of one field on the calling thread and produces everything that field adds to
// the outputs: its run lines and table rows (handed to the ordered output), and its own files
// (picture, movie, frames), which it writes itself.

#include "media/gif_movie.h"
#include "options.h"
#include "plot.h"
#include "study/ordered_output.h"
#include "study/run_statistics.h"
#include "sweep.h"

#include "simulation/play.h"

#include "media/gif_movie.h"
#include "media/png_file.h"
#include "output/messages.h"
#include "progress/progress_line.h"
#include "study/run_statistics.h"

#include <memory>
#include <optional>
#include <vector>

namespace kristall::runner {

using namespace kristall::study;
using namespace kristall::media;
using namespace kristall::progress;
using namespace kristall::output;

// A field's curves for the plot.
struct FieldCurves {
    std::vector<std::vector<std::int32_t>> cellsAfterStep; // one per run
};

class FieldPlayer {
public:
    explicit FieldPlayer(const RunnerOptions& options);

    // Plays field number index of the sweep. Returns why a file of the field could not be
    // written, or an empty text; the tables' failures are the ordered output's.
    std::string play(std::int64_t index, const Field& field, OrderedOutput& ordered,
                     std::function<void()> onRunDone);

    // The curves of the last field played, when a plot was asked for.
    FieldCurves takeCurves() { return std::exchange(curves_, {}); }

    // The picture after the last run, for a single field's --png.
    const Picture& picture() const { return surroundings_->picture(); }

private:
    struct SeedRecord {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t step = 0;
    };

    // The movie and the frames of one field.
    struct Frames {
        std::unique_ptr<GifMovie> movie;
        output::OutputFile gifFile;
        std::string framesPrefix; // DIR/ or DIR/TAG-
        std::string error;
    };

    void playRun(std::int32_t run, FieldText& text, Frames* frames);
    void recordStep(std::int32_t run, FieldText& text);
    void addFrame(std::int32_t run, Frames& frames);
    void appendRunRows(std::int32_t run, const RunResult& result, FieldText& text);

    RunnerOptions options_;
    std::unique_ptr<SimulationState> state_;
    std::unique_ptr<HeadlessSurroundings> surroundings_;
    std::string fieldColumns_;        // "S,K,P,seed," at the start of every table row
    std::string linePrefix_;          // "S/K/P seed N " in a sweep
    std::vector<std::int32_t> cells_; // cells after each step of the current run
    std::array<SeedRecord, MAXSTART + 1> seeds_{};
    CrystalExtents extents_{};
    FieldCurves curves_;
    bool recordSeeds_ = false;
    bool wantCells_ = false;
};

} // namespace kristall::runner
