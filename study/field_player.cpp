/*
 * Plays a field run after run, with the player itself observing: steps feed the tables and frames,
 * a run's end adds its line and rows. Text collects per channel in text_, is compressed in
 * stretches and offered to the ordered output after each run; the rest goes with endField. State,
 * surroundings and buffers are reused from field to field, so play sets each field's settings
 * before its first run.
 */
#include "study/field_player.h"

#include "simulation/simulation.h"
#include "study/run_rows.h"
#include "tables/table_row.h"

#include <cstdio>

namespace kristall::study {

namespace {

using tables::TableKind;
using tables::TableRow;

// Longest run line:
// "run 2147483647: steps 2147483647, crystals 100000000, cells 268435456, stopped\n".
constexpr std::size_t RUN_LINE_CAPACITY = 128;

} // namespace

// wantsFrames_ can be true only when files is not null, which is why addFrame uses files_ without
// a check.
FieldPlayer::FieldPlayer(const StudyPlan& plan, FieldFiles* files, RowSink* rows)
    : plan_(plan)
    , files_(files)
    , rows_(rows)
    , wantsFrames_(files != nullptr && files->wantsFrames())
    , state_(std::make_unique<SimulationState>())
    , surroundings_(std::make_unique<HeadlessSurroundings>()) {}

std::string FieldPlayer::play(std::int64_t index, const Field& field, OrderedOutput& ordered,
                              const std::function<void()>& onRunDone) {
    if (rows_ != nullptr) {
        rows_->beginField(index);
    }
    // A compressor for each channel that ordered stores compressed, made once per player.
    for (std::size_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
        const compression::Compression stored = ordered.compressionOf(channel);
        std::optional<compression::Compressor>& compressor = compressors_[channel];
        if (stored == compression::Compression::None) {
            compressor.reset();
        } else if (!compressor || compressor->compression() != stored) {
            compressor.emplace(stored);
        }
    }
    // Seeded once per field, not per run: run 2 goes on in the random sequence where run 1 left
    // it.
    state_->random = Random(field.seed);
    state_->update = field.update;
    state_->shape = field.shape;
    state_->nucleation = field.nucleation;
    state_->ATTEMPTS = field.attempts;
    state_->delays = field.delays;
    surroundings_->settings = field.settings;
    linePrefix_ = plan_.sweep.namesFields ? field.label() + " " : std::string();
    error_.clear();

    surroundings_->picture().notePaintedPixels(files_ != nullptr && files_->wantsPaintedPixels());
    if (files_ != nullptr) {
        error_ = files_->beginField(field);
    }
    // Counted so that the last run may be the largest 32-bit number.
    for (std::int64_t run = 1; run <= plan_.runs && error_.empty() && !ordered.stopping(); ++run) {
        run_ = static_cast<std::int32_t>(run);
        runKey_ = runKey(field, run_);
        // recordStep refills this during the run; counts left from the previous run would
        // otherwise end up in this run's row.
        cells_.clear();
        playRun(*state_, *surroundings_, plan_.stopAfter, this);
        if (!error_.empty()) {
            // A run whose files failed is not reported as played.
            break;
        }
        // A channel below 1 MiB stays plain text and grows with the next run. The progress call
        // may then block until this field's turn, and takes out of text_ what it writes.
        compressStretches(FIELD_STRETCH_BYTES);
        ordered.progress(index, text_);
        onRunDone();
    }
    if (!error_.empty()) {
        files_->abandonField();
        return error_;
    }
    compressStretches(SMALL_STRETCH_BYTES);
    ordered.endField(index, std::move(text_));
    // A moved-from text has unspecified contents, and the next field must start with empty
    // channels.
    text_ = {};
    // Asked after endField because that write may itself have failed and stopped the sweep. The
    // reason is then the ordered output's to tell, so the result is empty.
    if (ordered.stopping()) {
        if (files_ != nullptr) {
            files_->abandonField();
        }
        return {};
    }
    return files_ != nullptr ? files_->endField(surroundings_->picture(), *state_) : std::string();
}

bool FieldPlayer::produces(TableKind table) const { return plan_.produces[channelOf(table)]; }

// With least at 1,048,576, a channel gaining 400,000 bytes a run is left alone after runs 1 and 2
// and compressed as one stretch of 1,200,000 after run 3.
void FieldPlayer::compressStretches(std::size_t least) {
    for (std::size_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
        ChannelText& text = text_[channel];
        if (compressors_[channel] && !text.text.empty() && text.text.size() >= least) {
            compressors_[channel]->append(text.compressed, text.text);
            text.text.clear();
        }
    }
}

void FieldPlayer::appendRow(TableKind table, const TableRow& row) {
    if (rows_ != nullptr) {
        rows_->append(table, row);
        return;
    }
    tables::appendRow(text_[channelOf(table)].text, tables::declarationOf(table), plan_.tableForm,
                      row);
}

void FieldPlayer::afterStep(const SimulationState& state) {
    recordStep(state);
    lastStepHasFrame_ = false;
    if (wantsFrames_ && state.SCHRITT % plan_.every == 0) {
        addFrame(state.SCHRITT);
    }
}

void FieldPlayer::runEnded(const SimulationState& state, const RunResult& result) {
    // Gives the last step a frame when the interval missed it: with every = 10, a run of 25 steps
    // ends with a frame at 25, while one of 20 steps gets no second frame at 20.
    if (wantsFrames_ && !lastStepHasFrame_) {
        addFrame(state.SCHRITT);
    }
    appendRunLine(result);
    appendRunRow(result);
    if (produces(TableKind::Crystals) || produces(TableKind::Boundaries)) {
        measureCrystals(state, extents_, topology_);
        appendCrystalRows(state);
        appendBoundaryRows();
    }
}

void FieldPlayer::recordStep(const SimulationState& state) {
    if (produces(TableKind::Runs)) {
        cells_.push_back(state.ANZAHL);
    }
    if (produces(TableKind::Steps)) {
        appendRow(TableKind::Steps, stepRow(runKey_, state));
    }
}

void FieldPlayer::addFrame(std::int32_t step) {
    lastStepHasFrame_ = true;
    // After a failure the run still plays to its end, but files_ gets no more frames; play then
    // leaves its loop.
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
    // The prefix is appended apart from the buffer, whose capacity is reckoned without the field's
    // label.
    text_[RUN_LINES].text += linePrefix_;
    text_[RUN_LINES].text += line;
}

void FieldPlayer::appendRunRow(const RunResult& result) {
    if (produces(TableKind::Runs)) {
        appendRow(TableKind::Runs, runRow(runKey_, result, cells_, state_->ALLE));
    }
}

void FieldPlayer::appendCrystalRows(const SimulationState& state) {
    if (produces(TableKind::Crystals)) {
        crystalRows(runKey_, state, extents_, topology_,
                    [this](const TableRow& row) { appendRow(TableKind::Crystals, row); });
    }
}

void FieldPlayer::appendBoundaryRows() {
    if (produces(TableKind::Boundaries)) {
        boundaryRows(runKey_, topology_,
                     [this](const TableRow& row) { appendRow(TableKind::Boundaries, row); });
    }
}

} // namespace kristall::study
