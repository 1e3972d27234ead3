#include "study/field_player.h"

#include "simulation/simulation.h"
#include "tables/table_row.h"

#include <cstdio>

namespace kristall::study {

namespace {

using tables::BOUNDARIES_TABLE;
using tables::CRYSTALS_TABLE;
using tables::RUNS_TABLE;
using tables::STEPS_TABLE;
using tables::TableKind;
using tables::TableRow;

// Longest run line: "run 2147483647: steps 2147483647, crystals 200, cells 250000, stopped\n".
constexpr std::size_t RUN_LINE_CAPACITY = 128;

} // namespace

FieldPlayer::FieldPlayer(const StudyPlan& plan, FieldFiles* files)
    : plan_(plan)
    , files_(files)
    , wantsFrames_(files != nullptr && files->wantsFrames())
    , state_(makeOnHugePages<SimulationState>())
    , surroundings_(makeOnHugePages<HeadlessSurroundings>())
    , topology_(std::make_unique<CrystalTopology>()) {
    for (std::size_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
        if (plan.compression[channel] != compression::Compression::None) {
            compressors_[channel].emplace(plan.compression[channel]);
        }
    }
}

std::string FieldPlayer::play(std::int64_t index, const Field& field, OrderedOutput& ordered,
                              const std::function<void()>& onRunDone) {
    state_->random = Random(field.seed);
    state_->update = field.update;
    surroundings_->settings = field.settings;
    runKey_ = {};
    runKey_.setWhole(tables::SPEED_COLUMN, field.settings.speed);
    runKey_.setWhole(tables::CRYSTALS_COLUMN, field.settings.crystalCount);
    runKey_.setWhole(tables::PAUSE_COLUMN, field.settings.pause);
    runKey_.setWhole(tables::UPDATE_COLUMN, static_cast<std::int64_t>(field.update));
    runKey_.setWhole(tables::SEED_COLUMN, field.seed);
    linePrefix_ = plan_.sweep.namesFields ? field.label() + " " : std::string();
    error_.clear();

    surroundings_->picture().notePaintedPixels(files_ != nullptr && files_->wantsPaintedPixels());
    if (files_ != nullptr) {
        error_ = files_->beginField(field);
    }
    // Counted so that the last run may be the largest 32-bit number.
    for (std::int64_t run = 1; run <= plan_.runs && error_.empty() && !ordered.stopping(); ++run) {
        run_ = static_cast<std::int32_t>(run);
        runKey_.setWhole(tables::RUN_COLUMN, run_);
        runStarting_ = true;
        playRun(*state_, *surroundings_, plan_.stopAfter, this);
        if (!error_.empty()) {
            // A run whose files failed is not reported as played.
            break;
        }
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
    text_ = {};
    if (ordered.stopping()) {
        if (files_ != nullptr) {
            files_->abandonField();
        }
        return {};
    }
    return files_ != nullptr ? files_->endField(surroundings_->picture(), *state_) : std::string();
}

bool FieldPlayer::produces(TableKind table) const { return plan_.produces[channelOf(table)]; }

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
    tables::appendRow(text_[channelOf(table)].text, tables::declarationOf(table), plan_.tableForm,
                      row);
}

void FieldPlayer::afterStep(const SimulationState& state) {
    if (runStarting_) {
        runStarting_ = false;
        cells_.clear();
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
    if (produces(TableKind::Crystals) || produces(TableKind::Boundaries)) {
        measureCrystals(state, extents_, *topology_);
        appendCrystalRows(state);
        appendBoundaryRows();
    }
}

void FieldPlayer::recordStep(const SimulationState& state) {
    if (produces(TableKind::Runs)) {
        cells_.push_back(state.ANZAHL);
    }
    if (!produces(TableKind::Steps)) {
        return;
    }
    TableRow row = runKey_;
    row.setWhole(STEPS_TABLE.column("step"), state.SCHRITT);
    row.setWhole(STEPS_TABLE.column("cells"), state.ANZAHL);
    row.setWhole(STEPS_TABLE.column("seeded"), state.KNR);
    row.setWhole(STEPS_TABLE.column("front"), state.front.count());
    appendRow(TableKind::Steps, row);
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
    text_[RUN_LINES].text += linePrefix_;
    text_[RUN_LINES].text += line;
}

void FieldPlayer::appendRunRow(const RunResult& result) {
    if (!produces(TableKind::Runs)) {
        return;
    }
    TableRow row = runKey_;
    row.setWhole(RUNS_TABLE.column("steps"), result.steps);
    row.setWhole(RUNS_TABLE.column("seeded"), result.crystals);
    row.setWhole(RUNS_TABLE.column("cells"), result.cells);
    row.setWhole(RUNS_TABLE.column("finished"), result.finished ? 1 : 0);
    // A run always seeds its first crystal, so the mean area exists.
    row.setReal(RUNS_TABLE.column("mean_area"),
                static_cast<double>(result.cells) / result.crystals);
    if (const std::optional<AvramiFit> fit = fitAvrami(cells_)) {
        row.setReal(RUNS_TABLE.column("avrami_n"), fit->n);
        row.setReal(RUNS_TABLE.column("avrami_k"), fit->k);
    }
    appendRow(TableKind::Runs, row);
}

void FieldPlayer::appendCrystalRows(const SimulationState& state) {
    if (!produces(TableKind::Crystals)) {
        return;
    }
    for (std::int32_t crystal = 1; crystal <= state.KNR; ++crystal) {
        const auto n = static_cast<std::size_t>(crystal);
        const SeedRecord& seed = state.seeds[n];
        const CrystalExtent& extent = extents_[n];
        const TV& speeds = state.VK[n];
        TableRow row = runKey_;
        row.setWhole(CRYSTALS_TABLE.column("crystal"), crystal);
        row.setWhole(CRYSTALS_TABLE.column("grey"), cellAt(state, seed.x, seed.y).GRAU);
        row.setWhole(CRYSTALS_TABLE.column("up"), speeds[0]);
        row.setWhole(CRYSTALS_TABLE.column("right"), speeds[1]);
        row.setWhole(CRYSTALS_TABLE.column("down"), speeds[2]);
        row.setWhole(CRYSTALS_TABLE.column("left"), speeds[3]);
        row.setWhole(CRYSTALS_TABLE.column("x"), seed.x);
        row.setWhole(CRYSTALS_TABLE.column("y"), seed.y);
        row.setWhole(CRYSTALS_TABLE.column("step"), seed.step);
        row.setWhole(CRYSTALS_TABLE.column("area"), extent.area);
        row.setWhole(CRYSTALS_TABLE.column("min_x"), extent.minX);
        row.setWhole(CRYSTALS_TABLE.column("min_y"), extent.minY);
        row.setWhole(CRYSTALS_TABLE.column("max_x"), extent.maxX);
        row.setWhole(CRYSTALS_TABLE.column("max_y"), extent.maxY);
        const CrystalContacts& contacts = topology_->contacts(static_cast<std::uint8_t>(crystal));
        row.setWhole(CRYSTALS_TABLE.column("neighbours"), contacts.neighbours);
        row.setWhole(CRYSTALS_TABLE.column("boundary"), contacts.boundary);
        row.setWhole(CRYSTALS_TABLE.column("border"), contacts.border);
        appendRow(TableKind::Crystals, row);
    }
}

void FieldPlayer::appendBoundaryRows() {
    if (!produces(TableKind::Boundaries)) {
        return;
    }
    for (const CrystalPair pair : topology_->pairs()) {
        TableRow row = runKey_;
        row.setWhole(BOUNDARIES_TABLE.column("crystal"), pair.crystal);
        row.setWhole(BOUNDARIES_TABLE.column("neighbour"), pair.neighbour);
        row.setWhole(BOUNDARIES_TABLE.column("edges"), pair.edges);
        appendRow(TableKind::Boundaries, row);
    }
}

} // namespace kristall::study
