#include "report/summary.h"

#include "study/run_statistics.h"

namespace kristall::report {

const char* const SUMMARY_HEADER =
    "speed,crystals,pause,fields,runs,finished,steps_mean,steps_sd,seeded_mean,seeded_sd,"
    "mean_area_mean,mean_area_sd,avrami_fits,avrami_n_mean,avrami_n_sd,avrami_k_mean,"
    "avrami_k_sd\n";

namespace {

void appendOptional(std::string& out, const std::optional<double>& value) {
    out += ',';
    if (value) {
        study::appendReal(out, *value);
    }
}

void appendCount(std::string& out, std::int64_t value) {
    out += ',';
    study::appendInteger(out, value);
}

void appendMoments(std::string& out, const Moments& moments) {
    appendOptional(out, moments.mean());
    appendOptional(out, moments.sampleSd());
}

} // namespace

void Summary::addRun(const Row& row) {
    const Setting setting = row.setting();
    if (settings_.empty() || settings_.back().setting != setting) {
        settings_.emplace_back();
        settings_.back().setting = setting;
        lastSeed_ = -1;
    }
    SettingSummary& summary = settings_.back();
    // Within a setting the seeds come in ascending order, each with all its runs.
    if (row.whole[SEED_COLUMN] != lastSeed_) {
        ++summary.fields;
        lastSeed_ = row.whole[SEED_COLUMN];
    }
    ++summary.runs;
    summary.finished += row.whole[RUNS_FINISHED_COLUMN];
    summary.steps.add(static_cast<double>(row.whole[RUNS_STEPS_COLUMN]));
    summary.seeded.add(static_cast<double>(row.whole[RUNS_SEEDED_COLUMN]));
    summary.meanArea.add(row.number[RUNS_MEAN_AREA_COLUMN]);
    if (row.has(RUNS_AVRAMI_N_COLUMN)) {
        summary.avramiN.add(row.number[RUNS_AVRAMI_N_COLUMN]);
        summary.avramiK.add(row.number[RUNS_AVRAMI_K_COLUMN]);
    }
}

std::string Summary::table() const {
    std::string text = SUMMARY_HEADER;
    for (const SettingSummary& summary : settings_) {
        study::appendInteger(text, summary.setting.speed);
        appendCount(text, summary.setting.crystals);
        appendCount(text, summary.setting.pause);
        appendCount(text, summary.fields);
        appendCount(text, summary.runs);
        appendCount(text, summary.finished);
        appendMoments(text, summary.steps);
        appendMoments(text, summary.seeded);
        appendMoments(text, summary.meanArea);
        appendCount(text, summary.avramiN.count());
        appendMoments(text, summary.avramiN);
        appendMoments(text, summary.avramiK);
        text += '\n';
    }
    return text;
}

} // namespace kristall::report
