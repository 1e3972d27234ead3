/*
 * Turns the text of command-line values into the fields of a FigureStyle and words the messages
 * that tell which values are accepted. Each reader checks the whole text before it writes to
 * style, so a refused value changes nothing. The ranges in the messages come from the same
 * constants the readers test against. pngSizeProblem judges size and resolution together, which no
 * single reader can, as each sees one option's value.
 */
#include "report/figure_style.h"

#include <charconv>
#include <cmath>

namespace kristall::report {
namespace {

// A number as the tables write them: plain digits, a point, an exponent; no sign, no space.
std::optional<double> realOf(std::string_view text) {
    double value = 0;
    // The empty test comes first, as front() needs a character. from_chars would take a leading
    // minus, so even "-0" is refused here.
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "89mm" fails the end test. It also
    // reads "inf" and "nan" as numbers, which isfinite turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A number in a message, to a tenth: "183", "0.5", "187.3".
std::string numberWords(double value) {
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    std::string words = error == std::errc() ? std::string(text, end) : std::string();
    if (words.ends_with(".0")) {
        words.resize(words.size() - 2);
    }
    return words;
}

} // namespace

bool readSize(std::string_view text, FigureStyle& style) {
    const std::size_t cross = text.find('x');
    // Without an x, cross is npos and substr takes the whole text as the width. "183x" is refused
    // for its empty height, "90x60x30" because "60x30" is not a number.
    const std::optional<double> width = realOf(text.substr(0, cross));
    const std::optional<double> height =
        cross == std::string_view::npos ? std::optional<double>() : realOf(text.substr(cross + 1));
    const auto fits = [](double side) {
        return side >= SMALLEST_SIDE_MM && side <= LARGEST_SIDE_MM;
    };
    if (!width || !fits(*width) ||
        (cross != std::string_view::npos && (!height || !fits(*height)))) {
        return false;
    }
    style.widthMm = *width;
    // Assigned even when there is none, so a width alone clears a height set before.
    style.heightMm = height;
    return true;
}

bool readDotsPerInch(std::string_view text, FigureStyle& style) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "300.5" stops at the point and fails the end test; a number too large for int sets error.
    if (text.empty() || text.front() == '-' || error != std::errc() ||
        end != text.data() + text.size() || value < SMALLEST_DPI || value > LARGEST_DPI) {
        return false;
    }
    style.dotsPerInch = value;
    return true;
}

bool readFontPoints(std::string_view text, FigureStyle& style) {
    const std::optional<double> points = realOf(text);
    if (!points || *points < SMALLEST_FONT_POINTS || *points > LARGEST_FONT_POINTS) {
        return false;
    }
    style.fontPoints = *points;
    return true;
}

bool readSpread(std::string_view text, FigureStyle& style) {
    // A new kind of spread must be added to this list, or its abbreviation is refused.
    for (const Spread spread : {Spread::StandardDeviation, Spread::StandardError}) {
        if (text == spreadAbbreviation(spread)) {
            style.spread = spread;
            return true;
        }
    }
    return false;
}

std::string sizeAccepted() {
    return "WIDTHxHEIGHT or WIDTH in millimetres, each from " + numberWords(SMALLEST_SIDE_MM) +
           " to " + numberWords(LARGEST_SIDE_MM) + " (such as 183x120 or 89)";
}

std::string dotsPerInchAccepted() {
    return "a whole number of dots per inch from " + std::to_string(SMALLEST_DPI) + " to " +
           std::to_string(LARGEST_DPI);
}

std::string fontPointsAccepted() {
    return "the text's size in points, from " + numberWords(SMALLEST_FONT_POINTS) + " to " +
           numberWords(LARGEST_FONT_POINTS);
}

std::string spreadAccepted() {
    return "sd (standard deviation) or sem (standard error of the mean)";
}

std::int64_t pixelsOf(double millimetres, int dotsPerInch) {
    // Rounded to the nearest pixel: 183 mm at 300 dpi is 183 / 25.4 * 300 = 2161.4, so 2161.
    return std::llround(millimetres / MM_PER_INCH * dotsPerInch);
}

std::string pngSizeProblem(double widthMm, double heightMm, int dotsPerInch) {
    const std::int64_t width = pixelsOf(widthMm, dotsPerInch);
    const std::int64_t height = pixelsOf(heightMm, dotsPerInch);
    // Within the accepted ranges a side has at most about 23622 pixels (500 mm at 1200 dpi), so
    // the product, some 558 million, is far from overflowing 64 bits.
    if (width * height <= MOST_PNG_PIXELS) {
        return {};
    }
    return "--dpi " + std::to_string(dotsPerInch) + " makes the PNG of " + numberWords(widthMm) +
           " x " + numberWords(heightMm) + " mm " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels, more than the " +
           std::to_string(MOST_PNG_PIXELS / 1'000'000) +
           " million a PNG may have; give a smaller --dpi or --size";
}

double spreadOf(Spread spread, double sampleSd, std::int64_t count) {
    // This also keeps a count of 0 out of the division below.
    if (count < 2) {
        return 0.0;
    }
    return spread == Spread::StandardDeviation ? sampleSd
                                               : sampleSd / std::sqrt(static_cast<double>(count));
}

const char* spreadName(Spread spread) {
    return spread == Spread::StandardDeviation ? "standard deviation (sd)"
                                               : "standard error of the mean (sem)";
}

const char* spreadAbbreviation(Spread spread) {
    // readSpread compares the user's text with these words, so changing one changes what the
    // command line accepts; spreadAccepted spells them out separately.
    return spread == Spread::StandardDeviation ? "sd" : "sem";
}

} // namespace kristall::report
