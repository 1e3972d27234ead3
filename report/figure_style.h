#pragma once

// How the report's figure is drawn, apart from what it shows: its printed size, the resolution
// of a PNG, the size of its text and the spread its bands and error bars show. Each is read
// from the text of one command-line value here, with the ranges accepted, so that any command
// line can offer them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kristall::report {

// The spread around a mean that every band and error bar shows.
enum class Spread {
    StandardDeviation, // of the values: how far single runs (or grains) scatter
    StandardError,     // of the mean: sd / sqrt(count), how well the mean is known
};

struct FigureStyle {
    // The printed size in millimetres. 183 mm is a journal's page width, 89 mm a column.
    static constexpr double DEFAULT_WIDTH_MM = 183;
    static constexpr int DEFAULT_DPI = 300;
    // Journals ask for 5 to 8 pt at the printed size.
    static constexpr double DEFAULT_FONT_POINTS = 7;
    static constexpr Spread DEFAULT_SPREAD = Spread::StandardError;

    double widthMm = DEFAULT_WIDTH_MM;
    std::optional<double> heightMm; // none: as tall as the panels and legends need
    int dotsPerInch = DEFAULT_DPI;  // of a PNG; SVG and PDF are drawn as vectors
    double fontPoints = DEFAULT_FONT_POINTS;
    Spread spread = DEFAULT_SPREAD;
};

inline constexpr double MM_PER_INCH = 25.4;

// The ranges accepted.
inline constexpr double SMALLEST_SIDE_MM = 30;
inline constexpr double LARGEST_SIDE_MM = 500;
inline constexpr int SMALLEST_DPI = 50;
inline constexpr int LARGEST_DPI = 1200;
inline constexpr double SMALLEST_FONT_POINTS = 4;
inline constexpr double LARGEST_FONT_POINTS = 24;
// A PNG is drawn whole in memory, four bytes a pixel: at most 400 MB.
inline constexpr std::int64_t MOST_PNG_PIXELS = 100'000'000;

// Each reads one option's value into style; false, leaving style as it was, when the text is no
// such value.
//   size: "WIDTHxHEIGHT" or "WIDTH" in millimetres ("183x120", "89"), reals, each side within
//         the range above; a width alone leaves the height to the panels.
//   dots per inch: a whole number within the range above.
//   font size: points, a real within the range above.
//   spread: "sd" or "sem".
bool readSize(std::string_view text, FigureStyle& style);
bool readDotsPerInch(std::string_view text, FigureStyle& style);
bool readFontPoints(std::string_view text, FigureStyle& style);
bool readSpread(std::string_view text, FigureStyle& style);

// What each accepts, in words for a message after the option's name ("--size accepts ..."),
// with its range: "WIDTHxHEIGHT or WIDTH in millimetres, each from 30 to 500 (such as 183x120
// or 89)".
std::string sizeAccepted();
std::string dotsPerInchAccepted();
std::string fontPointsAccepted();
std::string spreadAccepted();

// A PNG's width or height in pixels for a side in millimetres.
std::int64_t pixelsOf(double millimetres, int dotsPerInch);
// Why a PNG of this size cannot be drawn, naming --dpi and --size, or an empty text.
[[nodiscard]] std::string pngSizeProblem(double widthMm, double heightMm, int dotsPerInch);

// The spread of values with this sample standard deviation and count, of the kind asked for
// (0 for fewer than two values, whose spread is unknown).
double spreadOf(Spread spread, double sampleSd, std::int64_t count);
// "standard error of the mean (sem)", "standard deviation (sd)".
const char* spreadName(Spread spread);
// "sem", "sd".
const char* spreadAbbreviation(Spread spread);

} // namespace kristall::report
