#pragma once

// The report's figure drawn with Qt Charts into the bytes of an SVG or PNG file.

#include "report/figure_content.h"
#include "study/plot_format.h"

#include <string>

namespace kristall::report {

// The figure's width in pixels (SVG sizes are in pixels too); its height follows its panels and
// legends.
inline constexpr int FIGURE_WIDTH = 1600;

// Draws content: a title and notes, then up to four panels, two in a row, each with a legend
// below it that names every curve in full. Returns the bytes of the file, or an empty text when
// the image could not be encoded. Creates an application object on the offscreen platform when
// there is none (Qt Charts draws through the graphics view, which needs one; no display is
// used), and keeps Qt's own messages off standard error.
std::string drawFigure(const FigureContent& content, study::PlotFormat format);

} // namespace kristall::report
