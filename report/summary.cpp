#include "report/summary.h"

#include "tables/cell_text.h"

namespace kristall::report {

namespace {

// The summary's columns after the setting's.
constexpr const char* SUMMARY_COLUMNS =
    "fields,runs,finished,steps_mean,steps_sd,seeded_mean,seeded_sd,mean_area_mean,mean_area_sd,"
    "avrami_fits,avrami_n_mean,avrami_n_sd,avrami_k_mean,avrami_k_sd,inside_mean,"
    "neighbours_mean,neighbours_sd";

using tables::CRYSTALS_TABLE;
using tables::RUNS_TABLE;

void appendOptional(std::string& out, const std::optional<double>& value) {
    out += ',';
    if (value) {
        tables::appendReal(out, *value);
    }
}

void appendCount(std::string& out, std::int64_t value) {
    out += ',';
    tables::appendInteger(out, value);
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
    if (row.whole[tables::SEED_COLUMN] != lastSeed_) {
        ++summary.fields;
        lastSeed_ = row.whole[tables::SEED_COLUMN];
    }
    ++summary.runs;
    summary.finished += row.whole[RUNS_TABLE.column("finished")];
    summary.steps.add(static_cast<double>(row.whole[RUNS_TABLE.column("steps")]));
    summary.seeded.add(static_cast<double>(row.whole[RUNS_TABLE.column("seeded")]));
    summary.meanArea.add(row.real[RUNS_TABLE.column("mean_area")]);
    if (row.has(RUNS_TABLE.column("avrami_n"))) {
        summary.avramiN.add(row.real[RUNS_TABLE.column("avrami_n")]);
        summary.avramiK.add(row.real[RUNS_TABLE.column("avrami_k")]);
    }
}

void Summary::addCrystal(const Row& row) {
    if (!row.form.topology || settings_.empty()) {
        return;
    }
    SettingSummary& summary = settings_.back();
    const RunKey run = row.runKey();
    if (lastTopologyRun_ != run) {
        ++summary.topologyRuns;
        lastTopologyRun_ = run;
    }
    if (row.whole[CRYSTALS_TABLE.column("border")] == 0) {
        ++summary.insideCrystals;
        summary.insideNeighbours.add(
            static_cast<double>(row.whole[CRYSTALS_TABLE.column("neighbours")]));
    }
}

std::string Summary::table(bool namesUpdateRule) const {
    std::string text = "speed,crystals,pause,";
    text += namesUpdateRule ? "update," : "";
    text += SUMMARY_COLUMNS;
    text += '\n';
    for (const SettingSummary& summary : settings_) {
        tables::appendInteger(text, summary.setting.speed);
        appendCount(text, summary.setting.crystals);
        appendCount(text, summary.setting.pause);
        if (namesUpdateRule) {
            text += ',';
            text += UPDATE_RULE_NAMES[static_cast<std::size_t>(summary.setting.update)];
        }
        appendCount(text, summary.fields);
        appendCount(text, summary.runs);
        appendCount(text, summary.finished);
        appendMoments(text, summary.steps);
        appendMoments(text, summary.seeded);
        appendMoments(text, summary.meanArea);
        appendCount(text, summary.avramiN.count());
        appendMoments(text, summary.avramiN);
        appendMoments(text, summary.avramiK);
        appendOptional(text, summary.topologyRuns > 0
                                 ? std::optional(static_cast<double>(summary.insideCrystals) /
                                                 static_cast<double>(summary.topologyRuns))
                                 : std::nullopt);
        appendMoments(text, summary.insideNeighbours);
        text += '\n';
    }
    return text;
}

} // namespace kristall::report
