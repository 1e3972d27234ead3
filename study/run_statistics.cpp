#include "study/run_statistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace kristall::study {
namespace {

// A straight line needs two points; a third makes the fit say something about the data.
constexpr std::int64_t FEWEST_FITTED_STEPS = 3;

// printf's "%.6g": six significant digits.
constexpr int REAL_PRECISION = 6;
// "-1.23457e-308" is the longest such text.
constexpr std::size_t REAL_TEXT_CAPACITY = 32;
// "-9223372036854775808" is the longest 64-bit integer.
constexpr std::size_t INTEGER_TEXT_CAPACITY = 24;

// Crystal numbers start at 1; a free cell counts as crystal 0.
constexpr std::uint8_t NO_CRYSTAL = 0;

std::uint8_t crystalOf(const TFELD& cell) { return cell.KRISTALL ? cell.NR : NO_CRYSTAL; }

} // namespace

double avramiOrdinate(double fraction) { return std::log(-std::log1p(-fraction)); }

void LineFit::add(double x, double y) {
    ++count_;
    const double dx = x - meanX_;
    meanX_ += dx / static_cast<double>(count_);
    meanY_ += (y - meanY_) / static_cast<double>(count_);
    sxx_ += dx * (x - meanX_);
    sxy_ += dx * (y - meanY_);
}

bool LineFit::addStep(std::int64_t step, std::int32_t cells) {
    const double fraction = cells / static_cast<double>(CELL_COUNT);
    if (step < 1 ||
        !(SMALLEST_FITTED_FRACTION <= fraction && fraction <= LARGEST_FITTED_FRACTION)) {
        return false;
    }
    add(std::log(static_cast<double>(step)), avramiOrdinate(fraction));
    return true;
}

void LineFit::addRun(std::span<const std::int32_t> cellsAfterStep) {
    for (std::size_t t = 1; t < cellsAfterStep.size(); ++t) {
        addStep(static_cast<std::int64_t>(t), cellsAfterStep[t]);
    }
}

std::optional<AvramiFit> LineFit::avrami() const {
    // Equal x values leave sxx exactly 0: every dx in add() is then exactly 0.
    if (count_ < FEWEST_FITTED_STEPS || sxx_ == 0.0) {
        return std::nullopt;
    }
    const double slope = sxy_ / sxx_;
    const AvramiFit fit{slope, std::exp(meanY_ - slope * meanX_)};
    if (!std::isfinite(fit.n) || !std::isfinite(fit.k)) {
        return std::nullopt;
    }
    return fit;
}

std::optional<AvramiFit> fitAvrami(std::span<const std::int32_t> cellsAfterStep) {
    LineFit fit;
    fit.addRun(cellsAfterStep);
    return fit.avrami();
}

std::optional<AvramiFit> fitAvrami(std::span<const std::span<const std::int32_t>> runs) {
    LineFit fit;
    for (const std::span<const std::int32_t> run : runs) {
        fit.addRun(run);
    }
    return fit.avrami();
}

void appendReal(std::string& out, double value) {
    // to_chars with a precision is defined as printf's "%.*g" in the C locale.
    std::array<char, REAL_TEXT_CAPACITY> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::general, REAL_PRECISION);
    if (error == std::errc{}) {
        out.append(text.data(), end);
    }
}

void appendInteger(std::string& out, std::int64_t value) {
    std::array<char, INTEGER_TEXT_CAPACITY> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc{}) {
        out.append(text.data(), end);
    }
}

void measureCrystals(const SimulationState& state, CrystalExtents& extents) {
    const std::uint8_t crystals = state.KNR;
    for (std::size_t n = 1; n <= crystals; ++n) {
        extents[n] = CrystalExtent{0, GROESSE, GROESSE, -1, -1};
    }
    // Column by column, in storage order. A column crosses each crystal in a few long stretches,
    // so the extents are updated once per stretch rather than once per cell.
    for (std::int32_t X = 0; X < GROESSE; ++X) {
        const auto& column = state.KFELD[static_cast<std::size_t>(X)];
        std::int32_t Y = 0;
        while (Y < GROESSE) {
            const std::uint8_t crystal = crystalOf(column[static_cast<std::size_t>(Y)]);
            std::int32_t end = Y + 1;
            while (end < GROESSE && crystalOf(column[static_cast<std::size_t>(end)]) == crystal) {
                ++end;
            }
            if (crystal != NO_CRYSTAL && crystal <= crystals) {
                CrystalExtent& extent = extents[crystal];
                extent.area += end - Y;
                extent.minX = std::min(extent.minX, X);
                extent.maxX = std::max(extent.maxX, X);
                extent.minY = std::min(extent.minY, Y);
                extent.maxY = std::max(extent.maxY, end - 1);
            }
            Y = end;
        }
    }
}

} // namespace kristall::study
