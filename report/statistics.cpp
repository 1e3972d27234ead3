/*
 * Computes intervals, medians and line fits from values or from figures already gathered. A mean's
 * interval is a chain: standardError scales the sample's deviation, studentTQuantile gives the
 * factor for it, and meanInterval multiplies the two. The quantile inverts centralProbability by
 * bisection for few degrees of freedom and takes cornishFisher's expansion for many. Both line
 * fits pass over the points twice, and return nothing where the data cannot settle a line.
 */
#include "report/statistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kristall::report {
namespace {

// From this many degrees of freedom on, the quantile comes from Cornish and Fisher's expansion:
// its first term left out is below 1e-12 there, and the finite series would take ever more terms.
constexpr std::int64_t EXPANDED_FROM = 1000;
// Halvings of the angle's interval: more than a double's digits.
constexpr int BISECTIONS = 80;
// The standard normal quantile of (1 + CONFIDENCE) / 2.
constexpr double NORMAL_QUANTILE = 1.959963984540054;

// P(|T| <= t) for Student's t with nu degrees of freedom, of theta = atan(t / sqrt(nu)), as the
// finite series of Abramowitz and Stegun 26.7.3 and 26.7.4 gives it.
double centralProbability(double theta, std::int64_t nu) {
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double cc = c * c;
    if (nu % 2 == 0) {
        double term = 1.0;
        double sum = 1.0;
        // Each term is made from the one before. For nu = 2 the loop does not run and the result
        // is sin(theta); for nu = 4 the sum is 1 + cc / 2.
        for (std::int64_t k = 2; k <= nu - 2; k += 2) {
            term *= cc * static_cast<double>(k - 1) / static_cast<double>(k);
            sum += term;
        }
        return s * sum;
    }
    // A case of its own, since the sum below starts with a cosine term that belongs only from nu =
    // 3 on.
    if (nu == 1) {
        return 2.0 * theta / std::numbers::pi;
    }
    double term = c;
    double sum = c;
    for (std::int64_t k = 3; k <= nu - 2; k += 2) {
        term *= cc * static_cast<double>(k - 1) / static_cast<double>(k);
        sum += term;
    }
    return 2.0 / std::numbers::pi * (theta + s * sum);
}

double cornishFisher(double nu) {
    // The series runs in powers of 1 / nu and tends to z as nu grows. z is fixed for a CONFIDENCE
    // of 0.95, while the bisection reads CONFIDENCE itself, so the two constants must be changed
    // together.
    const double z = NORMAL_QUANTILE;
    const double z2 = z * z;
    const double z3 = z2 * z;
    const double z5 = z3 * z2;
    const double z7 = z5 * z2;
    const double z9 = z7 * z2;
    return z + (z3 + z) / (4 * nu) + (5 * z5 + 16 * z3 + 3 * z) / (96 * nu * nu) +
           (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * nu * nu * nu) +
           (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z) / (92160 * nu * nu * nu * nu);
}

} // namespace

double studentTQuantile(std::int64_t degreesOfFreedom) {
    if (degreesOfFreedom >= EXPANDED_FROM) {
        return cornishFisher(static_cast<double>(degreesOfFreedom));
    }
    // The probability grows with the angle from 0 (t = 0) to pi / 2 (t infinite).
    double low = 0.0;
    // Searching the angle instead of t gives a finite interval to halve.
    double high = std::numbers::pi / 2;
    // The angle sought stays between low and high. For one degree of freedom it is 0.95 * pi / 2,
    // about 1.492, whose tangent gives t = 12.71.
    for (int i = 0; i < BISECTIONS; ++i) {
        const double middle = (low + high) / 2;
        (centralProbability(middle, degreesOfFreedom) < CONFIDENCE ? low : high) = middle;
    }
    return std::sqrt(static_cast<double>(degreesOfFreedom)) * std::tan((low + high) / 2);
}

std::optional<double> standardError(const Moments& moments) {
    const std::optional<double> sd = moments.sampleSd();
    if (!sd) {
        return std::nullopt;
    }
    return *sd / std::sqrt(static_cast<double>(moments.count()));
}

std::optional<Interval> meanInterval(const Moments& moments) {
    const std::optional<double> error = standardError(moments);
    if (!error) {
        return std::nullopt;
    }
    // An error exists only for two values or more, so the degrees of freedom are at least 1, as
    // the quantile needs.
    const double halfWidth = studentTQuantile(moments.count() - 1) * *error;
    return Interval{*moments.mean() - halfWidth, *moments.mean() + halfWidth};
}

std::optional<double> median(std::vector<double>& values) {
    if (values.empty()) {
        return std::nullopt;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) {
        return *middle;
    }
    // nth_element leaves nothing larger before middle, so the lower of the two middle values is
    // the largest there: of 4, 1, 3, 2, middle is 3, below is 2 and the median 2.5.
    const double below = *std::max_element(values.begin(), middle);
    return (below + *middle) / 2;
}

// erfc keeps its digits far in the lower tail, where 1 + erf would cancel.
double normalDistribution(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

std::optional<FittedLine> fitLine(const std::vector<PointsAtX>& points) {
    double count = 0;
    double meanX = 0;
    double meanY = 0;
    for (const PointsAtX& at : points) {
        count += static_cast<double>(at.count);
        meanX += static_cast<double>(at.count) * at.x;
        meanY += static_cast<double>(at.count) * at.meanY;
    }
    // Counts points, not entries. Two fitted numbers leave count - 2 degrees of freedom, which
    // must be above 0.
    if (count < 3) {
        return std::nullopt;
    }
    meanX /= count;
    meanY /= count;
    double sxx = 0;
    double sxy = 0;
    double syy = 0;
    for (const PointsAtX& at : points) {
        const double n = static_cast<double>(at.count);
        sxx += n * (at.x - meanX) * (at.x - meanX);
        sxy += n * (at.x - meanX) * (at.meanY - meanY);
        // The spread within one x plus that of its mean gives the spread of the single points: y
        // values 1 and 3 about 0 give 2 + 2 * 4 = 10, as 1 + 9 does.
        syy += at.squaredDeviations + n * (at.meanY - meanY) * (at.meanY - meanY);
    }
    if (sxx == 0) {
        return std::nullopt;
    }
    FittedLine line;
    line.slope = sxy / sxx;
    line.intercept = meanY - line.slope * meanX;
    // Rounding can bring the difference just below 0 on a perfect line, and the square roots would
    // then be NaN.
    const double residualVariance = std::max(0.0, syy - line.slope * sxy) / (count - 2);
    line.slopeError = std::sqrt(residualVariance / sxx);
    line.interceptError = std::sqrt(residualVariance * (1 / count + meanX * meanX / sxx));
    return line;
}

std::optional<FittedLine> fitLineThroughOrigin(const std::vector<PointsAtX>& points) {
    double count = 0;
    double sxx = 0;
    double sxy = 0;
    for (const PointsAtX& at : points) {
        const double n = static_cast<double>(at.count);
        count += n;
        sxx += n * at.x * at.x;
        sxy += n * at.x * at.meanY;
    }
    if (count < 2 || sxx == 0) {
        return std::nullopt;
    }
    FittedLine line;
    line.slope = sxy / sxx;
    double residuals = 0;
    for (const PointsAtX& at : points) {
        const double off = at.meanY - line.slope * at.x;
        // The deviations from the mean at this x are moved to deviations from the line by adding
        // count * off * off.
        residuals += at.squaredDeviations + static_cast<double>(at.count) * off * off;
    }
    // One fitted number leaves count - 1 degrees of freedom. The intercept and its error keep
    // their 0.
    line.slopeError = std::sqrt(residuals / (count - 1) / sxx);
    return line;
}

} // namespace kristall::report
