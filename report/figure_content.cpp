#include "report/figure_content.h"

#include "tables/cell_text.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace kristall::report {
namespace {

// "4 settings", "1 setting".
std::string counted(std::int64_t count, const char* noun) {
    return tables::integerText(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string listOf(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// The three settings by name, as the abscissa and the series of the exponent panel use them.
struct Parameter {
    const char* name;
    std::int64_t Setting::*member;
};
constexpr std::array<Parameter, 3> PARAMETERS{{
    {"speed", &Setting::speed},
    {"crystals", &Setting::crystals},
    {"pause", &Setting::pause},
}};

void addExponents(const Summary& summary, FigureContent& content) {
    // The abscissa is the parameter with the most values; on a tie the one that varies slowest.
    std::size_t abscissa = 0;
    std::size_t mostValues = 0;
    for (std::size_t p = 0; p < PARAMETERS.size(); ++p) {
        std::set<std::int64_t> values;
        for (const SettingSummary& setting : summary.settings()) {
            values.insert(setting.setting.*PARAMETERS[p].member);
        }
        if (values.size() > mostValues) {
            abscissa = p;
            mostValues = values.size();
        }
    }
    content.exponentAbscissa = PARAMETERS[abscissa].name;

    // One series per combination of the other two parameters, in their order.
    std::map<std::pair<std::int64_t, std::int64_t>, ExponentSeries> series;
    for (const SettingSummary& setting : summary.settings()) {
        const std::optional<double> mean = setting.avramiN.mean();
        if (!mean) {
            continue;
        }
        std::array<std::int64_t, 2> others{};
        std::string label;
        std::size_t o = 0;
        for (std::size_t p = 0; p < PARAMETERS.size(); ++p) {
            if (p != abscissa) {
                others[o++] = setting.setting.*PARAMETERS[p].member;
                label += (label.empty() ? "" : ", ") + std::string(PARAMETERS[p].name) + " " +
                         tables::integerText(setting.setting.*PARAMETERS[p].member);
            }
        }
        ExponentSeries& line = series[{others[0], others[1]}];
        line.label = label;
        line.points.push_back({static_cast<double>(setting.setting.*PARAMETERS[abscissa].member),
                               *mean, setting.avramiN.sampleSd().value_or(0.0)});
    }
    std::vector<ExponentSeries> all;
    for (auto& [key, line] : series) {
        std::sort(line.points.begin(), line.points.end(),
                  [](const ExponentPoint& a, const ExponentPoint& b) { return a.x < b.x; });
        all.push_back(std::move(line));
    }
    const std::vector<std::size_t> chosen = spreadChoice(all.size(), MOST_SHOWN);
    for (const std::size_t i : chosen) {
        content.exponents.push_back(std::move(all[i]));
    }
    if (chosen.size() < all.size()) {
        content.exponentChoice =
            tables::integerText(static_cast<std::int64_t>(chosen.size())) + " of " +
            tables::integerText(static_cast<std::int64_t>(all.size())) + " series shown";
    }
}

// Where setting is in a list sorted in field order; nullopt when it is not.
template <typename Item>
std::optional<std::size_t> find(const std::vector<Item>& items, const Setting& setting,
                                const auto& settingOf) {
    const auto at = std::lower_bound(
        items.begin(), items.end(), setting,
        [&](const Item& item, const Setting& wanted) { return settingOf(item) < wanted; });
    if (at == items.end() || settingOf(*at) != setting) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at - items.begin());
}

} // namespace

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
        chosen.push_back((2 * i * (count - 1) + (most - 1)) / (2 * (most - 1)));
    }
    return chosen;
}

FigureContent figureContent(const StudyResults& results) {
    FigureContent content;
    content.hasRuns = results.summary != nullptr;
    content.hasSteps = results.curves != nullptr;
    content.hasCrystals = results.grains != nullptr;
    content.title = counted(static_cast<std::int64_t>(results.settings.size()), "setting") +
                    " (speed/crystals/pause), " + counted(results.fields, "field") + ", " +
                    counted(results.runs, "run");

    const std::vector<std::size_t> chosen = spreadChoice(results.settings.size(), MOST_SHOWN);
    if (chosen.size() < results.settings.size()) {
        std::vector<std::string> labels;
        for (const std::size_t i : chosen) {
            labels.push_back(settingLabel(results.settings[i], false));
        }
        content.notes.push_back(
            tables::integerText(static_cast<std::int64_t>(chosen.size())) + " of " +
            tables::integerText(static_cast<std::int64_t>(results.settings.size())) +
            " settings shown: " + listOf(labels));
    }

    if (results.curves != nullptr) {
        const std::vector<Setting> curveSettings = results.curves->settings();
        for (std::size_t colour = 0; colour < chosen.size(); ++colour) {
            const Setting& setting = results.settings[chosen[colour]];
            if (const auto at = find(curveSettings, setting, [](const Setting& s) { return s; })) {
                content.curves.push_back(
                    {colour, settingLabel(setting, false), results.curves->curve(*at)});
            }
        }
    } else {
        content.notes.push_back("No steps table given: no transformed fraction, no Avrami plot.");
    }

    if (results.summary != nullptr) {
        addExponents(*results.summary, content);
    } else {
        content.notes.push_back("No runs table given: no Avrami exponents.");
    }

    if (results.grains != nullptr) {
        const std::vector<GrainHistogram>& histograms = results.grains->histograms();
        for (std::size_t colour = 0; colour < chosen.size(); ++colour) {
            const Setting& setting = results.settings[chosen[colour]];
            const auto at =
                find(histograms, setting, [](const GrainHistogram& h) { return h.setting; });
            if (!at) {
                continue;
            }
            const GrainHistogram& histogram = histograms[*at];
            ShownGrains grains{colour, settingLabel(setting, false), histogram.crystals, {}};
            for (const std::int64_t count : histogram.binCounts) {
                grains.shares.push_back(histogram.crystals > 0
                                            ? static_cast<double>(count) /
                                                  static_cast<double>(histogram.crystals)
                                            : 0.0);
            }
            content.grains.push_back(std::move(grains));
        }
    } else {
        content.notes.push_back("No crystals table given: no grain-size distribution.");
    }
    return content;
}

} // namespace kristall::report
