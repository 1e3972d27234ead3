/*
 * Condenses a study's rows into one CSV line per setting. A runs row opens or extends the last
 * SettingSummary, and crystals and steps rows are counted to that last entry, so a run's runs row
 * has to come before its other rows. The steps feed a single line fit, closed when the next run
 * begins or finish is called, and its R² is then kept with the setting. Last, table writes the
 * gathered moments, joined by setting with the grain sizes, topology and growth curves gathered
 * elsewhere.
 */
#include "report/summary.h"

#include "report/kolmogorov_curve.h"
#include "report/setting_cells.h"
#include "report/statistics.h"
#include "report/topology_laws.h"
#include "tables/cell_text.h"

#include <algorithm>
#include <map>

namespace kristall::report {

namespace {

// The summary's columns after the setting's.
constexpr const char* SUMMARY_COLUMNS =
    "fields,runs,finished,steps_mean,steps_sd,seeded_mean,seeded_sd,mean_area_mean,mean_area_sd,"
    "avrami_fits,avrami_n_mean,avrami_n_sd,avrami_k_mean,avrami_k_sd,inside_mean,"
    "neighbours_mean,neighbours_sd,avrami_n_ci_low,avrami_n_ci_high,avrami_r2_median,"
    "avrami_r2_below_0_9,lognormal_sigma,lewis_slope,lewis_slope_se,lewis_intercept,"
    "lewis_intercept_se,aboav_a,aboav_a_se,mu2,mu2_se";

// The column after them where a setting of the study may follow Kolmogorov's exact curve.
constexpr const char* KOLMOGOROV_COLUMN = "kolmogorov_max_se";

// A run's Avrami fit counts as poor below this R².
constexpr double POOR_FIT_R_SQUARED = 0.9;

using tables::CRYSTALS_TABLE;
using tables::RUNS_TABLE;

// The comma goes out even without a value, so a missing value leaves an empty cell and the columns
// after it keep their places.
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

// Each comma opens one empty cell, as in appendOptional: 4 cells give ",,,,".
void appendEmpty(std::string& out, int cells) { out.append(static_cast<std::size_t>(cells), ','); }

// The item of each setting in items, which carry it as .setting.
template <typename Item> std::map<Setting, const Item*> bySetting(const std::vector<Item>* items) {
    // The map points into items, so the vector must outlive it and stay unchanged. Should a
    // setting occur twice, emplace keeps the first; a null vector gives an empty map, in which
    // every lookup finds nothing.
    std::map<Setting, const Item*> found;
    if (items != nullptr) {
        for (const Item& item : *items) {
            found.emplace(item.setting, &item);
        }
    }
    return found;
}

template <typename Item>
const Item* itemOf(const std::map<Setting, const Item*>& items, const Setting& setting) {
    const auto at = items.find(setting);
    return at == items.end() ? nullptr : at->second;
}

// Fills the four columns from avrami_n_ci_low to avrami_r2_below_0_9. The interval comes from the
// runs table's exponents, the R² values from fits to the steps rows, so one pair can be empty
// while the other is filled.
void appendAvramiStatistics(std::string& out, const SettingSummary& summary) {
    const std::optional<Interval> interval = meanInterval(summary.avramiN);
    appendOptional(out, interval ? std::optional(interval->low) : std::nullopt);
    appendOptional(out, interval ? std::optional(interval->high) : std::nullopt);
    std::vector<double> rSquared = summary.avramiRSquared;
    appendOptional(out, median(rSquared));
    if (rSquared.empty()) {
        appendEmpty(out, 1);
    } else {
        // A share, not a count: of the R² values 0.95, 0.85, 0.92 and 0.7 two are poor, which
        // gives 0.5. A value of exactly 0.9 is not poor.
        const auto poor = std::count_if(rSquared.begin(), rSquared.end(),
                                        [](double r2) { return r2 < POOR_FIT_R_SQUARED; });
        appendOptional(out, static_cast<double>(poor) / static_cast<double>(rSquared.size()));
    }
}

// Every path writes LAW_COLUMNS cells: four for the Lewis line, two for the Aboav-Weaire fit and
// two for the variance. A cell more or less on one path would shift the Kolmogorov column after
// them.
void appendLaws(std::string& out, const SettingTopology* topology) {
    constexpr int LAW_COLUMNS = 8;
    if (topology == nullptr) {
        appendEmpty(out, LAW_COLUMNS);
        return;
    }
    if (const std::optional<FittedLine> lewis = lewisFit(*topology)) {
        for (const double value :
             {lewis->slope, lewis->slopeError, lewis->intercept, lewis->interceptError}) {
            appendOptional(out, value);
        }
    } else {
        appendEmpty(out, 4);
    }
    const std::optional<NeighbourVariance> variance = neighbourVariance(*topology);
    // The Aboav-Weaire fit takes mu2 as input, so the variance is worked out first although its
    // cells come last, and without it the fit is not tried.
    const std::optional<AboavWeaireFit> aboav =
        variance ? aboavWeaireFit(*topology, variance->mu2) : std::nullopt;
    appendOptional(out, aboav ? std::optional(aboav->a) : std::nullopt);
    appendOptional(out, aboav ? std::optional(aboav->error) : std::nullopt);
    appendOptional(out, variance ? std::optional(variance->mu2) : std::nullopt);
    appendOptional(out, variance ? std::optional(variance->error) : std::nullopt);
}

// The setting's measured curve's largest departure from the exact curve, where curves has the
// setting and the exact curve holds.
std::optional<double> kolmogorovDeparture(const GrowthCurves* curves, const Setting& setting) {
    if (curves == nullptr || !kolmogorovApplies(setting)) {
        return std::nullopt;
    }
    const std::vector<Setting> settings = curves->settings();
    const auto at = std::find(settings.begin(), settings.end(), setting);
    if (at == settings.end()) {
        return std::nullopt;
    }
    // A setting's place in settings() is also the index that curve takes. The exact fractions are
    // made to the measured curve's length, so the two can be compared point by point.
    const GrowthCurve curve = curves->curve(static_cast<std::size_t>(at - settings.begin()));
    return kolmogorovLargestDeparture(curve, kolmogorovFractions(setting, curve.mean.size()));
}

} // namespace

void Summary::addRun(const Row& row) {
    // The fit of the run before has to be closed while settings_.back() is still that run's
    // setting; after a new entry is added, its R² would go to the wrong setting.
    endRunFit();
    const Setting setting = row.setting();
    runCells_ = setting.field.cells();
    // Comparing with the last entry is enough because a setting's runs come together; a setting
    // that came back later would get a second entry.
    if (settings_.empty() || settings_.back().setting != setting) {
        settings_.emplace_back();
        settings_.back().setting = setting;
        // Without this reset, a new setting whose first seed equals the last seed of the setting
        // before would miss a field. Seeds 1, 1, 2 within a setting make 2 fields and 3 runs.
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
    // One test covers both columns, so avramiN and avramiK keep equal counts and the table can
    // take avrami_fits from avramiN alone.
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
    // A run's crystals come one after the other, so a changed key marks a new run. It is counted
    // before the border test, so runs without inside crystals weigh in inside_mean: 12 inside
    // crystals in one run and 0 in another give 6.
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

void Summary::addStep(const Row& row) {
    if (settings_.empty()) {
        return;
    }
    runHasSteps_ = true;
    // The fit gets the covered fraction of the field, with runCells_ left by the last addRun:
    // 125000 cells of a 500 × 500 field are 0.5.
    runFit_.addFraction(row.whole[tables::STEPS_TABLE.column("step")],
                        static_cast<double>(row.whole[tables::STEPS_TABLE.column("cells")]) /
                            static_cast<double>(runCells_));
}

void Summary::finish() { endRunFit(); }

// Does nothing but reset when no steps are pending, so the first addRun may call it too. Only
// addStep sets runHasSteps_, and only once a setting exists, so settings_.back() is there when
// needed. A run whose fit gives no R² is left out of the list.
void Summary::endRunFit() {
    if (runHasSteps_) {
        if (const std::optional<double> rSquared = runFit_.rSquared()) {
            settings_.back().avramiRSquared.push_back(*rSquared);
        }
    }
    runFit_ = {};
    runHasSteps_ = false;
}

std::string Summary::table(NamedColumns named, Sources sources) const {
    const auto sizes = bySetting(sources.sizes ? &sources.sizes->insideHistograms() : nullptr);
    const auto topologies = bySetting(sources.topology ? &sources.topology->settings() : nullptr);
    std::vector<Setting> settings;
    for (const SettingSummary& summary : settings_) {
        settings.push_back(summary.setting);
    }
    // Decided once for the whole study, so that the header and each row agree on whether the last
    // column exists.
    const bool kolmogorov = showsKolmogorov(named, settings);
    std::string text = settingHeader(named);
    text += ',';
    text += SUMMARY_COLUMNS;
    if (kolmogorov) {
        text += ',';
        text += KOLMOGOROV_COLUMN;
    }
    text += '\n';
    // The order of the calls below is the column order of SUMMARY_COLUMNS; a cell added or moved
    // here has to be added or moved there.
    for (const SettingSummary& summary : settings_) {
        appendSettingCells(text, summary.setting, named);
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
        appendAvramiStatistics(text, summary);
        const GrainHistogram* inside = itemOf(sizes, summary.setting);
        appendOptional(text, inside ? inside->logRatio.sampleSd() : std::nullopt);
        appendLaws(text, itemOf(topologies, summary.setting));
        if (kolmogorov) {
            appendOptional(text, kolmogorovDeparture(sources.curves, summary.setting));
        }
        text += '\n';
    }
    return text;
}

} // namespace kristall::report
