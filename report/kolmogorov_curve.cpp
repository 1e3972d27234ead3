#include "report/kolmogorov_curve.h"

#include "report/torus_balls.h"
#include "simulation/laws.h"
#include "simulation/update_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kristall::report {
namespace {

// The speed at which every delay is 0.
constexpr std::int64_t UNDELAYED_SPEED = 1;

// log(1 - covered / cells): the logarithm of the chance that one try misses a given cell.
double logMiss(std::int64_t covered, std::int64_t cells) {
    if (covered >= cells) {
        return -std::numeric_limits<double>::infinity();
    }
    return std::log1p(-static_cast<double>(covered) / static_cast<double>(cells));
}

} // namespace

bool kolmogorovApplies(const Setting& setting) {
    return setting.field.periodic() &&
           setting.update == static_cast<std::int64_t>(UpdateRule::NextStep) &&
           setting.speed == UNDELAYED_SPEED;
}

bool showsKolmogorov(NamedColumns named, const std::vector<Setting>& settings) {
    return named.edges && std::any_of(settings.begin(), settings.end(),
                                      [](const Setting& s) { return s.field.periodic(); });
}

std::vector<std::optional<double>> kolmogorovFractions(const Setting& setting, std::size_t steps) {
    std::vector<std::optional<double>> fractions(steps);
    if (!kolmogorovApplies(setting)) {
        return fractions;
    }
    const TorusBalls balls(setting.field.width, setting.field.height);
    const std::int64_t cells = setting.field.cells();
    const auto miss = [&](std::int64_t radius) {
        return logMiss(balls.cellsWithin(radius), cells);
    };
    const auto lastStep = static_cast<std::int64_t>(steps) - 1;
    if (setting.nucleation == static_cast<std::int64_t>(NucleationLaw::Saturation)) {
        for (std::int64_t t = 0; t <= lastStep; ++t) {
            fractions[static_cast<std::size_t>(t)] =
                -std::expm1(static_cast<double>(setting.crystals) * miss(t));
        }
        return fractions;
    }
    // Continuous: ATTEMPTS tries at the run start, reaching t, and ATTEMPTS in every step s that
    // is a multiple of PAUSE, reaching t - s + 1. Those of the later moments reach the radii
    // t - PAUSE + 1, t - 2 · PAUSE + 1, ... down to 1: laterMisses[r] sums miss over r, r - PAUSE,
    // ... down to 1, so each step's sum is one look-up.
    const std::int64_t pause = setting.pause;
    std::vector<double> laterMisses(steps + 1, 0.0);
    for (std::int64_t r = 1; r <= lastStep; ++r) {
        laterMisses[static_cast<std::size_t>(r)] =
            miss(r) + (r > pause ? laterMisses[static_cast<std::size_t>(r - pause)] : 0.0);
    }
    for (std::int64_t t = 0; t <= lastStep; ++t) {
        const std::int64_t moments = 1 + t / pause;
        if (setting.attempts * moments > setting.crystals) {
            break; // a try may have been cut from here on
        }
        const std::int64_t latest = t - pause + 1;
        const double later = latest >= 1 ? laterMisses[static_cast<std::size_t>(latest)] : 0.0;
        fractions[static_cast<std::size_t>(t)] =
            -std::expm1(static_cast<double>(setting.attempts) * (miss(t) + later));
    }
    return fractions;
}

std::optional<double> kolmogorovLargestDeparture(const GrowthCurve& curve,
                                                 const std::vector<std::optional<double>>& exact) {
    if (curve.runs < 2) {
        return std::nullopt;
    }
    const double rootRuns = std::sqrt(static_cast<double>(curve.runs));
    std::optional<double> largest;
    for (std::size_t t = 0; t < std::min(exact.size(), curve.mean.size()); ++t) {
        const double standardError = curve.sd[t] / rootRuns;
        if (!exact[t] || *exact[t] < KOLMOGOROV_LOWEST_FRACTION ||
            *exact[t] > KOLMOGOROV_HIGHEST_FRACTION || standardError <= 0) {
            continue;
        }
        const double departure = std::abs(curve.mean[t] - *exact[t]) / standardError;
        largest = std::max(largest.value_or(0.0), departure);
    }
    return largest;
}

} // namespace kristall::report
