#include "study/field_player.h"

#include "simulation/simulation.h"

#include <cstdio>

namespace kristall::study {

namespace {

// One number of a table row and the comma after it.
void appendColumn(std::string& out, std::int64_t value) {
    appendInteger(out, value);
    out += ',';
}

// Longest run line: "run 2147483647: steps 2147483647, crystals 200, cells 250000, stopped\n".
constexpr std::size_t RUN_LINE_CAPACITY = 128;

} // namespace

FieldPlayer::FieldPlayer(const StudyPlan& plan, FieldFiles* files)
    : plan_(plan)
    , files_(files)
    , wantsFrames_(files != nullptr && files->wantsFrames())
    , state_(makeOnHugePages<SimulationState>())
    , surroundings_(makeOnHugePages<HeadlessSurroundings>()) {}

std::string FieldPlayer::play(std::int64_t index, const Field& field, OrderedOutput& ordered,
                              const std::function<void()>& onRunDone) {
    state_->random = Random(field.seed);
    surroundings_->settings = field.settings;
    fieldColumns_.clear();
    appendColumn(fieldColumns_, field.settings.speed);
    appendColumn(fieldColumns_, field.settings.crystalCount);
    appendColumn(fieldColumns_, field.settings.pause);
    appendColumn(fieldColumns_, field.seed);
    linePrefix_ = plan_.sweep.namesFields ? field.label() + " " : std::string();
    error_.clear();

    surroundings_->picture().notePaintedPixels(files_ != nullptr && files_->wantsPaintedPixels());
    if (files_ != nullptr) {
        error_ = files_->beginField(field);
    }
    // Counted so that the last run may be the largest 32-bit number.
    for (std::int64_t run = 1; run <= plan_.runs && error_.empty() && !ordered.stopping(); ++run) {
        run_ = static_cast<std::int32_t>(run);
        runStarting_ = true;
        playRun(*state_, *surroundings_, plan_.stopAfter, this);
        if (!error_.empty()) {
            // A run whose files failed is not reported as played.
            break;
        }
        ordered.progress(index, text_);
        onRunDone();
    }
    if (!error_.empty()) {
        files_->abandonField();
        return error_;
    }
    ordered.endField(index, std::move(text_));
    text_ = {};
    if (ordered.stopping()) {
        if (files_ != nullptr) {
            files_->abandonField();
        }
        return {};
    }
    return files_ != nullptr ? files_->endField(surroundings_->picture()) : std::string();
}

void FieldPlayer::beforeStep(const SimulationState& state) {
    seededBefore_ = runStarting_ ? 0 : state.KNR;
    // The run start always seeds; a step may seed while crystals are missing.
    if (!plan_.produces[CRYSTALS_TABLE] || (!runStarting_ && state.KNR >= state.KANZ)) {
        return;
    }
    // The seed cell of a crystal is the first two draws of the step that seeds it (the run
    // start for crystal 1): a copy of the random source tells them without disturbing it.
    Random copy = state.random;
    due_.x = copy.draw(GROESSE);
    due_.y = copy.draw(GROESSE);
}

void FieldPlayer::afterStep(const SimulationState& state) {
    if (runStarting_) {
        runStarting_ = false;
        cells_.clear();
    }
    if (plan_.produces[CRYSTALS_TABLE] && state.KNR != seededBefore_) {
        seeds_[state.KNR] = {due_.x, due_.y, state.SCHRITT};
    }
    recordStep(state);
    lastStepHasFrame_ = false;
    if (wantsFrames_ && state.SCHRITT % plan_.every == 0) {
        addFrame(state.SCHRITT);
    }
}

void FieldPlayer::runEnded(const SimulationState& state, const RunResult& result) {
    if (wantsFrames_ && !lastStepHasFrame_) {
        addFrame(state.SCHRITT);
    }
    appendRunLine(result);
    appendRunRow(result);
    appendCrystalRows(state);
}

void FieldPlayer::recordStep(const SimulationState& state) {
    if (plan_.produces[RUNS_TABLE]) {
        cells_.push_back(state.ANZAHL);
    }
    if (!plan_.produces[STEPS_TABLE]) {
        return;
    }
    std::string& rows = text_[STEPS_TABLE];
    rows += fieldColumns_;
    appendColumn(rows, run_);
    appendColumn(rows, state.SCHRITT);
    appendColumn(rows, state.ANZAHL);
    appendColumn(rows, state.KNR);
    appendInteger(rows, state.front.count());
    rows += '\n';
}

void FieldPlayer::addFrame(std::int32_t step) {
    lastStepHasFrame_ = true;
    if (error_.empty()) {
        error_ = files_->addFrame(surroundings_->picture(), run_, step);
    }
}

void FieldPlayer::appendRunLine(const RunResult& result) {
    if (!plan_.produces[RUN_LINES]) {
        return;
    }
    char line[RUN_LINE_CAPACITY];
    std::snprintf(line, sizeof line, "run %d: steps %d, crystals %d, cells %d, %s\n", run_,
                  result.steps, result.crystals, result.cells,
                  result.finished ? "finished" : "stopped");
    text_[RUN_LINES] += linePrefix_;
    text_[RUN_LINES] += line;
}

void FieldPlayer::appendRunRow(const RunResult& result) {
    if (!plan_.produces[RUNS_TABLE]) {
        return;
    }
    std::string& row = text_[RUNS_TABLE];
    row += fieldColumns_;
    appendColumn(row, run_);
    appendColumn(row, result.steps);
    appendColumn(row, result.crystals);
    appendColumn(row, result.cells);
    appendColumn(row, result.finished ? 1 : 0);
    // A run always seeds its first crystal, so the mean area exists.
    appendReal(row, static_cast<double>(result.cells) / result.crystals);
    row += ',';
    if (const std::optional<AvramiFit> fit = fitAvrami(cells_)) {
        appendReal(row, fit->n);
        row += ',';
        appendReal(row, fit->k);
    } else {
        row += ',';
    }
    row += '\n';
}

void FieldPlayer::appendCrystalRows(const SimulationState& state) {
    if (!plan_.produces[CRYSTALS_TABLE]) {
        return;
    }
    measureCrystals(state, extents_);
    std::string& rows = text_[CRYSTALS_TABLE];
    for (std::int32_t crystal = 1; crystal <= state.KNR; ++crystal) {
        const auto n = static_cast<std::size_t>(crystal);
        const SeedRecord& seed = seeds_[n];
        const CrystalExtent& extent = extents_[n];
        rows += fieldColumns_;
        appendColumn(rows, run_);
        appendColumn(rows, crystal);
        appendColumn(rows, cellAt(state, seed.x, seed.y).GRAU);
        for (const std::int8_t speed : state.VK[n]) {
            appendColumn(rows, speed);
        }
        appendColumn(rows, seed.x);
        appendColumn(rows, seed.y);
        appendColumn(rows, seed.step);
        appendColumn(rows, extent.area);
        appendColumn(rows, extent.minX);
        appendColumn(rows, extent.minY);
        appendColumn(rows, extent.maxX);
        appendInteger(rows, extent.maxY);
        rows += '\n';
    }
}

} // namespace kristall::study
