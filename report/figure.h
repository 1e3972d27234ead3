#pragma once

// The report's figure drawn with Qt Charts into the bytes of an SVG, PNG or PDF file, at the
// printed size, resolution and type size of its style.

#include "report/figure_content.h"
#include "report/figure_style.h"
#include "study/plot_format.h"

#include <string>

namespace kristall::report {

struct DrawnFigure {
    std::string bytes;   // the file; empty when it could not be drawn
    std::string refusal; // why the style asked for cannot hold the figure, in one line naming the
                         // option; then bytes is empty
};

// Draws content: a title and notes, the legend of the settings shown, then the panels in rows,
// each with its letter. The file states its printed size: SVG in millimetres, PDF as its page
// (rounded to whole points, as PDF pages are), PNG in pixels at the style's dots per inch, which
// it also records. The same content and style give the same bytes, PDF included (its creation
// date is left out).
//
// Creates an application object on the offscreen platform when there is none (Qt Charts draws
// through the graphics view, which needs one; no display is used), and keeps Qt's own messages
// off standard error.
DrawnFigure drawFigure(const FigureContent& content, const FigureStyle& style,
                       study::PlotFormat format);

} // namespace kristall::report
