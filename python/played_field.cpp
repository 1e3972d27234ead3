/*
 * Plays the runs of one field on state and surroundings kept for the object's whole life. The
 * constructor copies the field's settings into the state and seeds its random sequence once, so
 * later runs carry on from where the last one left it. start() must come before stepAtMost(); both
 * add the state they reach to the steps table when recording is on. The crystals and boundaries
 * rows are measured afresh on request, into extents and a topology that both queries overwrite.
 */
#include "python/played_field.h"

#include "simulation/simulation.h"
#include "study/run_rows.h"

#include <algorithm>

namespace kristall::python {

// steps_ is built from tableForm(), which reads field_, so field_ must stay declared before steps_
// in the class. The key for run 0 is only a placeholder until start() replaces it.
PlayedField::PlayedField(const study::Field& field, bool recordsSteps)
    : field_(field)
    , recordsSteps_(recordsSteps)
    , state_(std::make_unique<SimulationState>())
    , surroundings_(std::make_unique<HeadlessSurroundings>(field.settings))
    , key_(study::runKey(field, 0))
    , steps_(tables::STEPS_TABLE, tableForm()) {
    state_->random = Random(field.seed);
    state_->update = field.update;
    state_->shape = field.shape;
    state_->nucleation = field.nucleation;
    state_->ATTEMPTS = field.attempts;
    state_->delays = field.delays;
    // The picture takes the field's size now, all 0 as a picture is before any run, so that a view
    // of it taken before the first run stays valid: a run start that keeps the size allocates
    // nothing.
    Picture& picture = surroundings_->picture();
    picture.reset(field.shape.width, field.shape.height);
    std::fill_n(picture.data(), field.shape.cells(), Pixel{0});
}

tables::TableForm PlayedField::tableForm() const {
    tables::TableForm form;
    form.updateRule = field_.namesUpdateRule;
    form.size = field_.namesSize;
    form.edges = field_.namesEdges;
    form.nucleation = field_.namesNucleation;
    form.attempts = field_.namesAttempts;
    form.delays = field_.namesDelays;
    return form;
}

void PlayedField::start() {
    ++run_;
    key_ = study::runKey(field_, run_);
    steps_.clear();
    // The key and the emptied table must be ready before this, since recordStep() then files the
    // starting state as the run's first row.
    startRun(*state_, *surroundings_);
    recordStep();
}

bool PlayedField::stepAtMost(std::int32_t count, std::int32_t stepLimit) {
    for (std::int32_t made = 0; made < count && running() && state_->SCHRITT < stepLimit; ++made) {
        growthStep(*state_, *surroundings_);
        recordStep();
    }
    return running();
}

// running() is also false on a field that was never started, so run_ > 0 is needed to tell a
// finished run from none.
RunResult PlayedField::result() const {
    return {state_->SCHRITT, static_cast<std::int32_t>(state_->KNR), state_->ANZAHL,
            run_ > 0 && !running()};
}

void PlayedField::recordStep() {
    if (recordsSteps_) {
        steps_.append(study::stepRow(key_, *state_));
    }
}

void PlayedField::measure() { study::measureCrystals(*state_, extents_, topology_); }

TableColumns PlayedField::crystalRows() {
    TableColumns rows(tables::CRYSTALS_TABLE, tableForm());
    if (run_ == 0) {
        return rows;
    }
    measure();
    study::crystalRows(key_, *state_, extents_, topology_,
                       [&rows](const tables::TableRow& row) { rows.append(row); });
    return rows;
}

TableColumns PlayedField::boundaryRows() {
    TableColumns rows(tables::BOUNDARIES_TABLE, tableForm());
    if (run_ == 0) {
        return rows;
    }
    measure();
    study::boundaryRows(key_, topology_,
                        [&rows](const tables::TableRow& row) { rows.append(row); });
    return rows;
}

} // namespace kristall::python
