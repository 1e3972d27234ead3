/*
 * Turns the tables of a study into the plain data that the figure draws: a title, notes, the
 * settings to show and the series of Avrami exponents. figureContent thins the settings to a
 * limited choice, then looks each one up in every table that was given. A table is passed as a
 * pointer and may be null, in which case its part of the content is left out. The lookups are
 * binary searches, so the tables must list their settings in ascending order. Means and spreads
 * pass through Estimate::of, which gives nothing where there is no mean.
 */
#include "report/figure_content.h"

#include "report/setting_words.h"
#include "tables/cell_text.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace kristall::report {
namespace {

// Works on every setting of the summary, not only on those chosen for the panels, and limits the
// number of series separately.
void addExponents(const Summary& summary, bool namesUpdateRule, FigureContent& content) {
    // The abscissa is the parameter with the most values; on a tie the one that varies slowest.
    std::size_t abscissa = 0;
    std::size_t mostValues = 0;
    for (std::size_t p = 0; p < SETTING_PARAMETERS.size(); ++p) {
        std::set<std::int64_t> values;
        for (const SettingSummary& setting : summary.settings()) {
            values.insert(setting.setting.*SETTING_PARAMETERS[p].member);
        }
        // Strictly greater, so the earlier parameter keeps its place on a tie: with 3, 3 and 2
        // distinct values the first is taken. An empty summary leaves index 0.
        if (values.size() > mostValues) {
            abscissa = p;
            mostValues = values.size();
        }
    }
    content.exponentAbscissa = abscissa;

    // One series per combination of the other two parameters and the update rule, in their
    // order.
    std::map<std::array<std::int64_t, 3>, ExponentSeries> series;
    for (const SettingSummary& setting : summary.settings()) {
        const std::optional<Estimate> n = Estimate::of(setting.avramiN);
        // Skipped before the map is touched, because series[...] would create an entry and leave a
        // series without points.
        if (!n) {
            continue;
        }
        // Room for exactly two values: SETTING_PARAMETERS must have three entries, one of them the
        // abscissa, or the loop below would write past the end.
        std::array<std::int64_t, 2> others{};
        std::size_t o = 0;
        for (std::size_t p = 0; p < SETTING_PARAMETERS.size(); ++p) {
            if (p != abscissa) {
                others[o++] = setting.setting.*SETTING_PARAMETERS[p].member;
            }
        }
        ExponentSeries& line = series[{others[0], others[1], setting.setting.update}];
        line.label = settingWords(setting.setting, namesUpdateRule, abscissa);
        line.points.push_back(
            {static_cast<double>(setting.setting.*SETTING_PARAMETERS[abscissa].member), *n});
    }
    std::vector<ExponentSeries> all;
    for (auto& [key, line] : series) {
        std::sort(line.points.begin(), line.points.end(),
                  [](const ExponentPoint& a, const ExponentPoint& b) { return a.x < b.x; });
        // The map is walked in key order, so the series come out sorted by the two other
        // parameters and then by the update rule.
        all.push_back(std::move(line));
    }
    const std::vector<std::size_t> chosen = spreadChoice(all.size(), MOST_SHOWN);
    for (const std::size_t i : chosen) {
        // The chosen indices are distinct, so no series is moved from twice; all keeps its size,
        // which the text below still needs.
        content.exponents.push_back(std::move(all[i]));
    }
    if (chosen.size() < all.size()) {
        content.exponentChoice =
            tables::integerText(static_cast<std::int64_t>(chosen.size())) + " of " +
            tables::integerText(static_cast<std::int64_t>(all.size())) + " series shown";
    }
}

// The item of setting in a list sorted in field order; null when it is not there.
template <typename Item>
const Item* find(const std::vector<Item>& items, const Setting& setting, const auto& settingOf) {
    const auto at = std::lower_bound(
        items.begin(), items.end(), setting,
        [&](const Item& item, const Setting& wanted) { return settingOf(item) < wanted; });
    // lower_bound stops at the first item not less than the wanted setting, which may be a later
    // one, so equality is checked as well.
    if (at == items.end() || settingOf(*at) != setting) {
        return nullptr;
    }
    // Points into items, which must outlive the result.
    return &*at;
}

ShownGrains shownGrains(const GrainHistogram& histogram) {
    ShownGrains grains{histogram.crystals, {}};
    for (const std::int64_t count : histogram.binCounts) {
        // A histogram without crystals gives a share of 0 for each bin instead of dividing by
        // zero, so the number of bins is kept. For example, 5 of 20 crystals give 0.25.
        grains.shares.push_back(histogram.crystals > 0 ? static_cast<double>(count) /
                                                             static_cast<double>(histogram.crystals)
                                                       : 0.0);
    }
    return grains;
}

ShownTopology shownTopology(const SettingTopology& topology) {
    ShownTopology shown;
    shown.insideGrains = topology.insideGrains;
    // The index n is itself the neighbour count. shares gets an entry for every n, so its
    // positions keep that meaning; the two lists of estimates skip counts without a mean and
    // therefore carry the count with each point. relativeArea and aboavWeaire must be at least as
    // long as grainsWith.
    for (std::size_t n = 0; n < topology.grainsWith.size(); ++n) {
        shown.shares.push_back(topology.insideGrains > 0
                                   ? static_cast<double>(topology.grainsWith[n]) /
                                         static_cast<double>(topology.insideGrains)
                                   : 0.0);
        const auto neighbours = static_cast<std::int64_t>(n);
        if (const std::optional<Estimate> lewis = Estimate::of(topology.relativeArea[n])) {
            shown.lewis.push_back({neighbours, *lewis});
        }
        if (const std::optional<Estimate> aboav = Estimate::of(topology.aboavWeaire[n])) {
            shown.aboavWeaire.push_back({neighbours, *aboav});
        }
    }
    return shown;
}

// What each table says of setting.
ShownSetting shownSetting(const StudyResults& results, const Setting& setting) {
    // A table that is null or lacks the setting leaves its fields as ShownSetting initialises
    // them.
    ShownSetting shown;
    shown.setting = setting;
    shown.label = settingWords(setting, results.namesUpdateRule);
    if (results.curves != nullptr) {
        // Held in a local so that the found pointer and data() refer to the same array; their
        // difference is the index that curve() takes.
        const std::vector<Setting> settings = results.curves->settings();
        if (const Setting* at = find(settings, setting, [](const Setting& s) { return s; })) {
            shown.curve = results.curves->curve(static_cast<std::size_t>(at - settings.data()));
        }
    }
    if (results.summary != nullptr) {
        if (const SettingSummary* summary =
                find(results.summary->settings(), setting,
                     [](const SettingSummary& s) { return s.setting; })) {
            shown.runs = summary->runs;
            shown.avramiN = Estimate::of(summary->avramiN);
        }
    }
    if (results.grains != nullptr) {
        if (const GrainHistogram* histogram =
                find(results.grains->histograms(), setting,
                     [](const GrainHistogram& h) { return h.setting; })) {
            shown.grains = shownGrains(*histogram);
        }
    }
    if (results.topology != nullptr) {
        if (const SettingTopology* topology =
                find(results.topology->settings(), setting,
                     [](const SettingTopology& t) { return t.setting; })) {
            shown.topology = shownTopology(*topology);
        }
    }
    return shown;
}

} // namespace

std::optional<Estimate> Estimate::of(const Moments& moments) {
    const std::optional<double> mean = moments.mean();
    if (!mean) {
        return std::nullopt;
    }
    // A missing sample deviation becomes 0, so a 0 here can also mean that none could be given.
    return Estimate{*mean, moments.sampleSd().value_or(0.0), moments.count()};
}

// The indices come out ascending; when there are more things than places, the first and the last
// are both included. In that case most must not be 1, as the divisor would be zero.
std::vector<std::size_t> spreadChoice(std::size_t count, std::size_t most) {
    std::vector<std::size_t> chosen;
    if (count <= most) {
        for (std::size_t i = 0; i < count; ++i) {
            chosen.push_back(i);
        }
        return chosen;
    }
    // With more things than places, rounding i * (count - 1) / (most - 1) never meets the same
    // index twice.
    for (std::size_t i = 0; i < most; ++i) {
        // Rounds to nearest in whole numbers by adding half the divisor. For count 8 and most 4
        // the quotients are 17/6, 31/6 and 45/6 after the initial 0, giving 0, 2, 5, 7.
        chosen.push_back((2 * i * (count - 1) + (most - 1)) / (2 * (most - 1)));
    }
    return chosen;
}

FigureContent figureContent(const StudyResults& results) {
    FigureContent content;
    // These flags tell which tables were given, even if a table has no rows.
    content.hasRuns = results.summary != nullptr;
    content.hasSteps = results.curves != nullptr;
    content.hasCrystals = results.grains != nullptr;
    content.hasTopology = results.topology != nullptr;
    // Counts all the settings of the study, including those the choice below leaves out.
    content.title = countedWords(static_cast<std::int64_t>(results.settings.size()), "setting") +
                    ", " + countedWords(results.fields, "field") + ", " +
                    countedWords(results.runs, "run");

    const std::vector<std::size_t> chosen = spreadChoice(results.settings.size(), MOST_SHOWN);
    if (chosen.size() < results.settings.size()) {
        content.notes.push_back(
            tables::integerText(static_cast<std::int64_t>(chosen.size())) + " of " +
            tables::integerText(static_cast<std::int64_t>(results.settings.size())) +
            " settings shown, spread evenly from the first to the last.");
    }
    for (const std::size_t i : chosen) {
        content.shown.push_back(shownSetting(results, results.settings[i]));
    }
    if (results.curves == nullptr) {
        content.notes.push_back("No steps table given: no transformed fraction, no Avrami plot.");
    }
    if (results.summary != nullptr) {
        addExponents(*results.summary, results.namesUpdateRule, content);
    } else {
        content.notes.push_back("No runs table given: no Avrami exponents.");
    }
    if (results.grains == nullptr) {
        content.notes.push_back("No crystals table given: no grain-size distribution.");
    }
    return content;
}

} // namespace kristall::report
