#pragma once

// Plots of how fast runs fill the field: the transformed fraction over the steps, and the same
// runs in Avrami's coordinates, drawn with Qt Charts into an SVG or PNG file's bytes.

#include "study/run_statistics.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kristall::runner {

// The runs of one choice of settings and seed, drawn in one colour and named once in the legend.
struct PlotField {
    QString label; // for instance "10/100/1 seed 7"
    // Per run: the crystallised cells after step t, from t = 0 (the run start) to the run's last
    // step. The transformed fraction X is cells / CELL_COUNT.
    std::vector<std::vector<std::int32_t>> runs;
    // Drawn over the ln t range of the field's points when set.
    std::optional<study::AvramiFit> fit;
};

enum class PlotFormat { Svg, Png };

// The format a path's extension asks for, ".svg" or ".png" in any case; nullopt for any other.
std::optional<PlotFormat> plotFormatForPath(std::string_view path);

// Width and height of the whole plot: two charts side by side. SVG sizes are in pixels too.
inline constexpr int PLOT_WIDTH = 1600;
inline constexpr int PLOT_HEIGHT = 700;

// Renders two charts side by side and returns the bytes of the file. Left, "Transformed
// fraction": X against step t, one line per run, with a legend naming each field once. Right,
// "Avrami plot": ln(-ln(1 - X)) against ln t for the steps t >= 1 with 0 < X < 1, one line per
// run, and each field's fitted line, dashed, with its n and k in the legend. All lines of a field
// share its colour; colours repeat only after many fields. Up to four fields are named in a row
// below each chart, more one per line beside it, as many as fit (about 28): the legends of very
// many fields are cut off.
//
// Needs a QApplication (Qt Charts draws through the graphics view); the offscreen platform will
// do. Returns an empty array when the image could not be encoded.
QByteArray renderPlot(const std::vector<PlotField>& fields, PlotFormat format);

} // namespace kristall::runner
