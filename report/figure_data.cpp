/*
 * Turns the gathered curves, grain sizes and topology into CSV texts, one string per table, held
 * in memory until the caller takes them. Each add function walks one source and appends rows to
 * the TableText builders it is given, and does nothing when its source is null, so such a table
 * keeps just its header. A row starts with row(), gains its cells in the order of the header's
 * column names and is closed by end(). Nothing checks cells against headers, so a column constant
 * and the calls that fill it must change together.
 */
#include "report/figure_data.h"

#include "report/kolmogorov_curve.h"
#include "report/setting_cells.h"
#include "report/statistics.h"
#include "study/run_statistics.h"
#include "tables/cell_text.h"

#include <cmath>
#include <optional>

namespace kristall::report {
namespace {

constexpr const char* CURVES_COLUMNS = "step,runs,x_mean,x_sd,x_sem";
// The curves' last column where a setting of the study has periodic edges: Kolmogorov's exact
// crystallised fraction, empty where it does not hold.
constexpr const char* KOLMOGOROV_FRACTION_COLUMN = "kolmogorov_fraction";
constexpr const char* AVRAMI_COLUMNS = "step,ln_t,avrami_y";
constexpr const char* SIZES_COLUMNS = "grains,bin,ratio_low,ratio_high,count,share,lognormal_share";
constexpr const char* SIZE_FITS_COLUMNS = "grains,count,lognormal_mu,lognormal_sigma";
constexpr const char* NEIGHBOURS_COLUMNS =
    "neighbours,grains,share,lewis_mean,lewis_sd,lewis_sem,aboav_count,aboav_nm_mean,"
    "aboav_nm_sd,aboav_nm_sem";

// Which grains a size distribution counts.
constexpr const char* INSIDE_GRAINS = "inside";
constexpr const char* ALL_GRAINS = "all";

// A table's text under construction: rows led by a setting's cells.
class TableText {
public:
    // The header is built from the same named that row() later passes on, which keeps the
    // setting's cells in line with their column names.
    TableText(NamedColumns named, const std::string& columns)
        : named_(named) {
        text_ = settingHeader(named);
        text_ += ',';
        text_ += columns;
        text_ += '\n';
    }

    TableText& row(const Setting& setting) {
        appendSettingCells(text_, setting, named_);
        return *this;
    }
    TableText& whole(std::int64_t value) {
        text_ += ',';
        tables::appendInteger(text_, value);
        return *this;
    }
    // A missing, infinite or NaN value still gets its comma, leaving an empty cell, so the columns
    // after it do not shift.
    TableText& real(const std::optional<double>& value) {
        text_ += ',';
        if (value && std::isfinite(*value)) {
            tables::appendReal(text_, *value);
        }
        return *this;
    }
    // The word goes in unquoted, so it must contain no comma, quote or line break.
    TableText& word(const char* value) {
        text_ += ',';
        text_ += value;
        return *this;
    }
    void end() { text_ += '\n'; }

    // Moves the text out, so call it once, after the last row.
    std::string take() { return std::move(text_); }

private:
    NamedColumns named_;
    std::string text_;
};

// Empty rather than a division by zero when there is nothing to share out; 3 of 12 gives 0.25.
std::optional<double> share(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(part) / static_cast<double>(whole);
}

std::string tablesTable(const FigureSources& sources) {
    std::string text = "table\n";
    for (const std::string& kind : sources.tablesGiven) {
        text += kind;
        text += '\n';
    }
    return text;
}

// Whether the curves table has the exact curve's column.
bool curvesShowKolmogorov(const FigureSources& sources) {
    // The null test must come first, as the curves are dereferenced after it. The answer holds for
    // the whole table, not per setting, so that all rows have equally many cells.
    return sources.curves != nullptr && showsKolmogorov(sources.named, sources.curves->settings());
}

void addCurves(const GrowthCurves* curves, bool kolmogorov, TableText& curvesTable,
               TableText& avramiTable) {
    if (curves == nullptr) {
        return;
    }
    for (std::size_t s = 0; s < curves->settings().size(); ++s) {
        const GrowthCurve curve = curves->curve(s);
        const double runs = static_cast<double>(curve.runs);
        // Asks for as many values as the curve has steps, because exact[t] below is read with the
        // curve's own index.
        const std::vector<std::optional<double>> exact =
            kolmogorov ? kolmogorovFractions(curve.setting, curve.mean.size())
                       : std::vector<std::optional<double>>{};
        for (std::size_t t = 0; t < curve.mean.size(); ++t) {
            const auto step = static_cast<std::int64_t>(t);
            // The spread needs at least two runs, so with one run both cells stay empty. The
            // standard error is sd / sqrt(runs): an sd of 0.06 over 9 runs gives 0.02.
            curvesTable.row(curve.setting)
                .whole(step)
                .whole(curve.runs)
                .real(curve.mean[t])
                .real(curve.runs > 1 ? std::optional(curve.sd[t]) : std::nullopt)
                .real(curve.runs > 1 ? std::optional(curve.sd[t] / std::sqrt(runs)) : std::nullopt);
            if (kolmogorov) {
                curvesTable.real(exact[t]);
            }
            curvesTable.end();
            const double fraction = curve.mean[t];
            // Step 0 has no finite logarithm, hence the first test. The bounds are inclusive, and
            // a fraction outside them gets no Avrami row, though its row in the curves table is
            // already written.
            if (step >= 1 && study::SMALLEST_FITTED_FRACTION <= fraction &&
                fraction <= study::LARGEST_FITTED_FRACTION) {
                avramiTable.row(curve.setting)
                    .whole(step)
                    .real(std::log(static_cast<double>(step)))
                    .real(study::avramiOrdinate(fraction))
                    .end();
            }
        }
    }
}

// The share of a log-normal distribution of the ratio that falls into bin.
std::optional<double> lognormalShare(const Moments& logRatio, std::size_t bin) {
    const std::optional<double> mu = logRatio.mean();
    const std::optional<double> sigma = logRatio.sampleSd();
    // Without a positive spread the division by sigma below has no meaning, so the share is left
    // empty.
    if (!mu || !sigma || *sigma <= 0) {
        return std::nullopt;
    }
    const auto at = [&](std::size_t edge) {
        return normalDistribution((std::log(GrainSizes::lowerEdge(edge)) - *mu) / *sigma);
    };
    // The distribution at the upper edge less that at the lower one. With mu 0, sigma 0.5 and
    // edges 1 and 2, the standardised edges are 0 and 1.386, giving about 0.917 - 0.5 = 0.417.
    return at(bin + 1) - at(bin);
}

// Writes one sizes row per bin, empty bins included, and a single fits row for the whole
// histogram. The grains word tells the two kinds of one setting apart in both tables.
void addSizes(const GrainHistogram& histogram, const char* grains, TableText& sizes,
              TableText& fits) {
    for (std::size_t bin = 0; bin < histogram.binCounts.size(); ++bin) {
        sizes.row(histogram.setting)
            .word(grains)
            .whole(static_cast<std::int64_t>(bin))
            .real(GrainSizes::lowerEdge(bin))
            .real(GrainSizes::lowerEdge(bin + 1))
            .whole(histogram.binCounts[bin])
            .real(share(histogram.binCounts[bin], histogram.crystals))
            .real(lognormalShare(histogram.logRatio, bin))
            .end();
    }
    fits.row(histogram.setting)
        .word(grains)
        .whole(histogram.crystals)
        .real(histogram.logRatio.mean())
        .real(histogram.logRatio.sampleSd())
        .end();
}

void addGrainSizes(const GrainSizes* sizes, TableText& sizesTable, TableText& fitsTable) {
    if (sizes == nullptr) {
        return;
    }
    const std::vector<GrainHistogram>& inside = sizes->insideHistograms();
    std::size_t i = 0;
    for (const GrainHistogram& all : sizes->histograms()) {
        // Walks both lists in step, so the inside histograms must follow the order of the full
        // ones. With all = A, B, C and inside = A, C, the rows run A inside, A all, B all, C
        // inside, C all. An inside setting absent from the full list would hold i in place and
        // drop those after it.
        if (i < inside.size() && inside[i].setting == all.setting) {
            addSizes(inside[i++], INSIDE_GRAINS, sizesTable, fitsTable);
        }
        addSizes(all, ALL_GRAINS, sizesTable, fitsTable);
    }
}

void addNeighbours(const GrainTopology* topology, TableText& table) {
    if (topology == nullptr) {
        return;
    }
    for (const SettingTopology& setting : topology->settings()) {
        for (std::size_t n = 0; n < setting.grainsWith.size(); ++n) {
            // The index n is itself the neighbour count, so skipping unused counts leaves gaps in
            // the column but never renumbers it.
            if (setting.grainsWith[n] == 0) {
                continue;
            }
            const Moments& lewis = setting.relativeArea[n];
            const Moments& aboav = setting.aboavWeaire[n];
            table.row(setting.setting)
                .whole(static_cast<std::int64_t>(n))
                .whole(setting.grainsWith[n])
                .real(share(setting.grainsWith[n], setting.insideGrains))
                .real(lewis.mean())
                .real(lewis.sampleSd())
                .real(standardError(lewis))
                .whole(aboav.count())
                .real(aboav.mean())
                .real(aboav.sampleSd())
                .real(standardError(aboav))
                .end();
        }
    }
}

} // namespace

std::vector<std::string> figureDataTables(const FigureSources& sources) {
    // One flag decides both the extra header column and the extra cell in addCurves; if they
    // differed, the rows would not match their header.
    const bool kolmogorov = curvesShowKolmogorov(sources);
    TableText curves(sources.named, std::string(CURVES_COLUMNS) +
                                        (kolmogorov ? std::string(",") + KOLMOGOROV_FRACTION_COLUMN
                                                    : std::string()));
    TableText avrami(sources.named, AVRAMI_COLUMNS);
    addCurves(sources.curves, kolmogorov, curves, avrami);
    TableText sizes(sources.named, SIZES_COLUMNS);
    TableText fits(sources.named, SIZE_FITS_COLUMNS);
    addGrainSizes(sources.sizes, sizes, fits);
    TableText neighbours(sources.named, NEIGHBOURS_COLUMNS);
    addNeighbours(sources.topology, neighbours);
    // Callers tell the texts apart by position alone, so this order must stay as the header file
    // lists it. The summary is passed on unchanged.
    return {tablesTable(sources), sources.summary, curves.take(),    avrami.take(),
            sizes.take(),         fits.take(),     neighbours.take()};
}

} // namespace kristall::report
