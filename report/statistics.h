#pragma once

// The statistics a study's numbers are reported with: Student's t for a mean's confidence
// interval, the median, the normal distribution, and straight lines fitted with their standard
// errors. Plain functions of plain numbers.

#include "report/moments.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kristall::report {

// The confidence a mean's interval is given with.
inline constexpr double CONFIDENCE = 0.95;

// Student's t quantile of (1 + CONFIDENCE) / 2 for degrees of freedom >= 1: the half-width of a
// mean's 95 % interval in standard errors. Exact to the last digits for fewer than 1,000 degrees
// of freedom (the distribution's finite series, inverted by bisection), Cornish and Fisher's
// expansion beyond, where it agrees to better than 1e-12.
double studentTQuantile(std::int64_t degreesOfFreedom);

struct Interval {
    double low = 0;
    double high = 0;
};

// The 95 % confidence interval of the mean of the values moments saw, from Student's t over
// their count - 1 degrees of freedom; none for fewer than two values.
std::optional<Interval> meanInterval(const Moments& moments);

// The standard error of the mean; none for fewer than two values.
std::optional<double> standardError(const Moments& moments);

// The median of values (the mean of the middle two for an even count); none of no values. The
// values are reordered.
std::optional<double> median(std::vector<double>& values);

// The standard normal distribution function.
double normalDistribution(double x);

// A straight line y = slope * x + intercept fitted by least squares, with the standard errors of
// its two numbers.
struct FittedLine {
    double slope = 0;
    double slopeError = 0;
    double intercept = 0;
    double interceptError = 0;
};

// The points of a fit gathered by their x: at one x, how many points, the mean of their y values
// and the sum of the y values' squared deviations from it. Points with equal x need not be kept
// one by one, and the fit is the same as over the points one by one.
struct PointsAtX {
    double x = 0;
    std::int64_t count = 0;
    double meanY = 0;
    double squaredDeviations = 0;
};

// Least squares of y on x over every point; none for fewer than three points or a single x.
std::optional<FittedLine> fitLine(const std::vector<PointsAtX>& points);

// Least squares of y on x through the origin, y = slope * x; its intercept is 0. None for fewer
// than two points or when every x is 0.
std::optional<FittedLine> fitLineThroughOrigin(const std::vector<PointsAtX>& points);

} // namespace kristall::report
