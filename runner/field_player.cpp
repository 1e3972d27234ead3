/*
 * Simulates a field run by run, collects text rows for the ordered output and writes the field's
 * picture files. play resets the per-field state, opens the movie and calls playRun for each run.
 * playRun records the start and every growth step through recordStep, adds frames at intervals,
 * and ends with appendRunRows, which reads the cell counts and seeds gathered on the way. The
 * simulation state, surroundings and buffers are members reused from run to run, so one player
 * handles one field at a time.
 */
#include "field_player.h"

#include "argument_text.h"
#include "media/png_file.h"

#include "simulation/simulation.h"

#include <cstdio>

namespace kristall::runner {

namespace {

// Divides frameMs into the hundredths of a second that GifMovie takes; the remainder is dropped,
// so 45 ms becomes 4.
constexpr int CENTISECONDS_PER_MS = 10;

// One table going to "-" is enough for playRun to leave out the readable run lines, which would
// otherwise mix with the table's rows.
bool writesToStandardOutput(const RunnerOptions& options) {
    return options.runsCsvPath == "-" || options.stepsCsvPath == "-" ||
           options.crystalsCsvPath == "-";
}

// The comma comes after the value, so a row's last column has to use appendInteger instead.
void appendCount(std::string& out, std::int64_t value) {
    appendInteger(out, value);
    out += ',';
}

} // namespace

FieldPlayer::FieldPlayer(const RunnerOptions& options)
    : options_(options)
    , state_(std::make_unique<SimulationState>())
    , surroundings_(std::make_unique<HeadlessSurroundings>())
    , recordSeeds_(!options.crystalsCsvPath.empty())
    , wantCells_(!options.runsCsvPath.empty() || !options.plotPath.empty()) {}

std::string FieldPlayer::play(std::int64_t index, const Field& field, OrderedOutput& ordered,
                              std::function<void()> onRunDone) {
    // Seeded once per field, before the first run. Nothing in the loop below seeds again, so a
    // run's draws depend on the runs played before it.
    state_->random = Random(field.seed);
    surroundings_->settings = field.settings;
    fieldColumns_.clear();
    // Built once and copied to the front of each row. Speed 10, 100 crystals, pause 1 and seed 7
    // give "10,100,1,7,", whose final comma lets the next column follow directly.
    appendCount(fieldColumns_, field.settings.speed);
    appendCount(fieldColumns_, field.settings.crystalCount);
    appendCount(fieldColumns_, field.settings.pause);
    appendCount(fieldColumns_, field.seed);
    linePrefix_ = options_.sweep ? field.label() + " " : std::string();
    // Drops curves that were not taken, so takeCurves has to be called before the next field is
    // played.
    curves_ = {};

    std::optional<Frames> frames;
    if (!options_.gifPath.empty() || !options_.framesFolder.empty()) {
        frames.emplace();
        if (!options_.gifPath.empty()) {
            const std::string path = fieldFilePath(options_, options_.gifPath, field);
            if (std::string error = frames->gifFile.open(path); !error.empty()) {
                return cannotWrite(path, error);
            }
            // The sink keeps this raw pointer, so the Frames object must stay in place while the
            // movie writes; playRun therefore gets a pointer to it, not a copy.
            output::OutputFile* file = &frames->gifFile;
            frames->movie = std::make_unique<GifMovie>(
                [file](const void* data, std::size_t size) { return file->write(data, size); },
                options_.frameMs / CENTISECONDS_PER_MS);
        }
        if (!options_.framesFolder.empty()) {
            // Folder "out" gives "out/", and in a sweep "out/TAG-", which keeps fields from
            // overwriting each other's frames.
            frames->framesPrefix = options_.framesFolder + "/";
            if (options_.sweep) {
                frames->framesPrefix += field.fileTag() + "-";
            }
        }
    }

    // Only a movie needs the painted pixels noted: it codes exactly those.
    surroundings_->picture().notePaintedPixels(frames && frames->movie);

    FieldText text;
    // A stop is noticed only between runs: a run that has begun is played to its end.
    for (std::int32_t run = 1; run <= options_.runs && !ordered.stopping(); ++run) {
        playRun(run, text, frames ? &*frames : nullptr);
        ordered.progress(index, text);
        onRunDone();
        if (frames && !frames->error.empty()) {
            return frames->error;
        }
    }
    // The rows are handed over before the movie is finished and the PNG written, so a failure
    // there does not take them back.
    ordered.endField(index, std::move(text));
    // Being stopped is not an error: the result is empty, and neither movie nor PNG is completed
    // from a partly played field.
    if (ordered.stopping()) {
        return {};
    }

    if (frames && frames->movie) {
        const std::string path = fieldFilePath(options_, options_.gifPath, field);
        // A movie that could not be finished is never committed: the old file stays.
        std::string error;
        // finish still sends buffered bytes to the file, so it must come before commit.
        if (!frames->movie->finish()) {
            error =
                frames->gifFile.error().empty() ? frames->movie->error() : frames->gifFile.error();
            frames->gifFile.discard();
        } else {
            error = frames->gifFile.commit();
        }
        if (!error.empty()) {
            return cannotWrite(path, error);
        }
    }
    if (!options_.pngPath.empty()) {
        const std::string path = fieldFilePath(options_, options_.pngPath, field);
        if (std::string error = writePng(surroundings_->picture(), path); !error.empty()) {
            return cannotWrite(path, error);
        }
    }
    return {};
}

void FieldPlayer::playRun(std::int32_t run, FieldText& text, Frames* frames) {
    SimulationState& state = *state_;
    HeadlessSurroundings& surroundings = *surroundings_;
    cells_.clear();

    // The seed cell of a crystal is the first two draws of the step that seeds it (the run
    // start for crystal 1): a copy of the random source tells them without disturbing it.
    const auto peekSeedCell = [&state](SeedRecord& seed) {
        Random copy = state.random;
        seed.x = copy.draw(GROESSE);
        seed.y = copy.draw(GROESSE);
    };
    SeedRecord due;
    // Must precede startRun, which makes the real draws. The record's step stays 0 for crystal 1.
    if (recordSeeds_) {
        peekSeedCell(due);
        seeds_[1] = due;
    }
    startRun(state, surroundings);
    // The start counts as an entry too, so cells_ ends up one longer than the number of steps
    // played.
    recordStep(run, text);
    if (frames != nullptr) {
        addFrame(run, *frames);
    }

    bool lastStepHasFrame = true;
    while (surroundings.timerEnabled && state.SCHRITT < options_.stopAfter) {
        // growthStep changes KNR when it seeds, so the old value is kept to tell whether the
        // peeked cell was really used.
        const std::uint8_t seededBefore = state.KNR;
        if (recordSeeds_ && seededBefore < state.KANZ) {
            peekSeedCell(due);
        }
        growthStep(state, surroundings);
        if (recordSeeds_ && state.KNR != seededBefore) {
            seeds_[state.KNR] = {due.x, due.y, state.SCHRITT};
        }
        recordStep(run, text);
        lastStepHasFrame = false;
        // With every = 10, a run ending at step 23 gets frames at 0, 10 and 20, and the check
        // after the loop adds 23.
        if (frames != nullptr && state.SCHRITT % options_.every == 0) {
            addFrame(run, *frames);
            lastStepHasFrame = true;
        }
    }
    if (frames != nullptr && !lastStepHasFrame) {
        addFrame(run, *frames);
    }

    // A run counts as finished when its timer is off, even if it reached stopAfter in that same
    // step.
    const RunResult result{state.SCHRITT, state.KNR, state.ANZAHL, !surroundings.timerEnabled};
    if (!writesToStandardOutput(options_)) {
        char line[128];
        std::snprintf(line, sizeof line, "run %d: steps %d, crystals %d, cells %d, %s\n", run,
                      result.steps, result.crystals, result.cells,
                      result.finished ? "finished" : "stopped");
        text[RUN_LINES] += linePrefix_;
        text[RUN_LINES] += line;
    }
    appendRunRows(run, result, text);
    if (!options_.plotPath.empty()) {
        // Copied, because the next run clears cells_.
        curves_.cellsAfterStep.push_back(cells_);
    }
}

void FieldPlayer::recordStep(std::int32_t run, FieldText& text) {
    const SimulationState& state = *state_;
    if (wantCells_) {
        cells_.push_back(state.ANZAHL);
    }
    if (options_.stepsCsvPath.empty()) {
        return;
    }
    std::string& rows = text[STEPS_TABLE];
    rows += fieldColumns_;
    appendCount(rows, run);
    appendCount(rows, state.SCHRITT);
    appendCount(rows, state.ANZAHL);
    appendCount(rows, state.KNR);
    appendInteger(rows, state.front.count());
    rows += '\n';
}

void FieldPlayer::addFrame(std::int32_t run, Frames& frames) {
    Picture& picture = surroundings_->picture();
    // After the first failure further frames are skipped; the run plays on and play returns the
    // error once it ends.
    if (!frames.error.empty()) {
        return;
    }
    if (frames.movie && !frames.movie->addFrame(picture, picture.painted())) {
        // The file's own reason (a full disk, a size limit) says more than the movie's.
        const std::string& reason =
            frames.gifFile.error().empty() ? frames.movie->error() : frames.gifFile.error();
        frames.error = cannotWrite(frames.gifFile.path(), reason);
        return;
    }
    if (!frames.framesPrefix.empty()) {
        char name[64];
        // Step 50 of run 2 becomes run-2-step-000050.png; the zeros keep names in step order up to
        // 999999.
        std::snprintf(name, sizeof name, "run-%d-step-%06d.png", run, state_->SCHRITT);
        const std::string path = frames.framesPrefix + name;
        if (std::string error = writePng(picture, path); !error.empty()) {
            frames.error = cannotWrite(path, error);
        }
    }
}

void FieldPlayer::appendRunRows(std::int32_t run, const RunResult& result, FieldText& text) {
    const SimulationState& state = *state_;
    if (!options_.runsCsvPath.empty()) {
        std::string& row = text[RUNS_TABLE];
        row += fieldColumns_;
        appendCount(row, run);
        appendCount(row, result.steps);
        appendCount(row, result.crystals);
        appendCount(row, result.cells);
        appendCount(row, result.finished ? 1 : 0);
        // A run always seeds its first crystal, so the mean area exists.
        appendReal(row, static_cast<double>(result.cells) / result.crystals);
        row += ',';
        // Without a fit both columns stay empty but keep their commas, so the row has the same
        // number of columns.
        if (const std::optional<AvramiFit> fit = fitAvrami(cells_)) {
            appendReal(row, fit->n);
            row += ',';
            appendReal(row, fit->k);
        } else {
            row += ',';
        }
        row += '\n';
    }
    if (!options_.crystalsCsvPath.empty()) {
        measureCrystals(state, extents_);
        std::string& rows = text[CRYSTALS_TABLE];
        // Crystals count from 1, so entry 0 of the seeds and extents is unused.
        for (std::int32_t crystal = 1; crystal <= state.KNR; ++crystal) {
            const auto n = static_cast<std::size_t>(crystal);
            const SeedRecord& seed = seeds_[n];
            const CrystalExtent& extent = extents_[n];
            rows += fieldColumns_;
            appendCount(rows, run);
            appendCount(rows, crystal);
            appendCount(rows, cellAt(state, seed.x, seed.y).GRAU);
            // Adds one column per entry of VK[n].
            for (const std::int8_t speed : state.VK[n]) {
                appendCount(rows, speed);
            }
            appendCount(rows, seed.x);
            appendCount(rows, seed.y);
            appendCount(rows, seed.step);
            appendCount(rows, extent.area);
            appendCount(rows, extent.minX);
            appendCount(rows, extent.minY);
            appendCount(rows, extent.maxX);
            appendInteger(rows, extent.maxY);
            rows += '\n';
        }
    }
}

} // namespace kristall::runner
