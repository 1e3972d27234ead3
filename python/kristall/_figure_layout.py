"""The study figure's size and arrangement: panels in a grid of as many columns as its printed
width holds, the legend below them across the whole width, and matplotlib's constrained layout
making room for every tick label, axis title and panel letter above the legend, so that nothing
overlaps or is cut off. The figure is exactly the size asked for."""

from __future__ import annotations

import math
import string
from typing import TYPE_CHECKING, Any, Optional, Sequence

from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.layout_engine import ConstrainedLayoutEngine

if TYPE_CHECKING:
    from matplotlib.axes import Axes
    from matplotlib.figure import Figure
    from matplotlib.legend import Legend

MM_PER_INCH = 25.4
POINTS_PER_INCH = 72

# The sizes accepted, as kristall-report accepts them for its own figure.
SMALLEST_SIDE_MM = 30
LARGEST_SIDE_MM = 500
SMALLEST_FONT_POINTS = 4
LARGEST_FONT_POINTS = 24

# A figure as tall as its panels need is never taller than a journal's page.
TALLEST_MM = 240
# A panel column for about this width: a journal's column (85 to 89 mm) holds two, its page
# (170 to 183 mm) three.
PANEL_COLUMN_MM = 55
# A panel row's height: this share of a panel column's width for the axes, and this many font
# sizes for its letter, tick labels and axis title.
ROW_TO_COLUMN = 0.7
ROW_TEXT_FONTS = 4.5
# Space between the panels and the legend, in the font's sizes.
LEGEND_GAP_FONTS = 0.5
# Room around every panel, in the font's sizes. Constrained layout measures a tick label that
# sticks out past its axes' end with the ticks of the axes' previous size, so it may miss one that
# the final size brings; this much room holds half the widest tick label ("1000") all the same.
PANEL_PAD_FONTS = 0.7
# The share of the figure's width the legend may take.
LEGEND_WIDTH_SHARE = 0.96
# What the legend is measured at before the figure has its height; text extents at this
# resolution are within a pixel of the printed ones.
MEASURING_DPI = 300
# The panels' places, as shares of the figure, are kept to this many decimals once laid out (a
# hundred-thousandth of 183 mm is 2 micrometres).
PLACE_DECIMALS = 5


# What the sizes accepted are, for a message after the value's name.
SIDE_WORDS = f"millimetres from {SMALLEST_SIDE_MM} to {LARGEST_SIDE_MM}"
FONT_WORDS = f"points from {SMALLEST_FONT_POINTS} to {LARGEST_FONT_POINTS}"


def side_accepted(side_mm: float) -> bool:
    return SMALLEST_SIDE_MM <= side_mm <= LARGEST_SIDE_MM


def font_accepted(font_points: float) -> bool:
    return SMALLEST_FONT_POINTS <= font_points <= LARGEST_FONT_POINTS


def check_size(width_mm: float, height_mm: Optional[float], font_points: float) -> None:
    """Raise ValueError for a side or a font size outside the ranges accepted."""
    for name, side in (("width_mm", width_mm), ("height_mm", height_mm)):
        if side is not None and not side_accepted(side):
            raise ValueError(f"{name} is in {SIDE_WORDS}, not {side}")
    if not font_accepted(font_points):
        raise ValueError(f"font_size is in {FONT_WORDS}, not {font_points}")


def panel_columns(width_mm: float, panels: int) -> int:
    """The panel columns of a figure width_mm wide with this many panels."""
    return max(1, min(panels, round(width_mm / PANEL_COLUMN_MM)))


def panel_letter(index: int) -> str:
    """a, b, c, ... for the panels in the order drawn."""
    return string.ascii_lowercase[index]


class FigureLayout:
    """Places the legend of (handles, labels) and the panels' axes in figure (a new Figure).

    The legend takes as many columns as the width holds and sits at the bottom; the figure's
    height is height_mm, or with None, what its panel rows and the legend need, at most
    TALLEST_MM.
    """

    def __init__(self, figure: Figure, panels: int, width_mm: float, height_mm: Optional[float],
                 font_points: float, handles: Sequence[Any], labels: Sequence[str]) -> None:
        self.figure = figure
        self.columns = panel_columns(width_mm, panels)
        self.rows = math.ceil(panels / self.columns)
        width = width_mm / MM_PER_INCH
        shown_dpi = figure.get_dpi()
        figure.set_dpi(MEASURING_DPI)
        figure.set_size_inches(width, width)
        FigureCanvasAgg(figure)
        legend = self._widest_legend_that_fits(handles, labels)
        renderer = figure.canvas.get_renderer()
        legend_height = (legend.get_window_extent(renderer).height / MEASURING_DPI
                         + LEGEND_GAP_FONTS * font_points / POINTS_PER_INCH)
        if height_mm is None:
            row_height = (width / self.columns * ROW_TO_COLUMN
                          + ROW_TEXT_FONTS * font_points / POINTS_PER_INCH)
            panel_height = self.rows * row_height
            height = min(TALLEST_MM / MM_PER_INCH, panel_height + legend_height)
        else:
            height = height_mm / MM_PER_INCH
        figure.set_dpi(shown_dpi)
        figure.set_size_inches(width, height)
        share = min(1.0, legend_height / height)
        pad = PANEL_PAD_FONTS * font_points / POINTS_PER_INCH
        figure.set_layout_engine(ConstrainedLayoutEngine(rect=(0, share, 1, 1 - share),
                                                         w_pad=pad, h_pad=pad))
        self._grid = figure.add_gridspec(self.rows, self.columns)

    def axes(self, index: int) -> Axes:
        """New axes for the index-th panel, rows filled first."""
        return self.figure.add_subplot(self._grid[index // self.columns, index % self.columns])

    def settle(self) -> None:
        """Lay the drawn panels out. Constrained layout leaves room for an axis title's height
        (x) or width (y) but not for its length; a title longer than its axes is broken into two
        lines, so that it neither reaches into the next panel nor past the figure's edge."""
        self.figure.draw_without_rendering()
        renderer = self.figure.canvas.get_renderer()
        broken = False
        for axes in self.figure.axes:
            for label, length, room in (
                    (axes.xaxis.label, _width, axes.bbox.width),
                    (axes.yaxis.label, _height, axes.bbox.height)):
                text = label.get_text()
                if " " in text and "\n" not in text and length(
                        label.get_window_extent(renderer)) > room:
                    label.set_text(_in_two_lines(text))
                    broken = True
        if broken:
            self.figure.draw_without_rendering()
        self._keep_places()

    def _keep_places(self) -> None:
        """Fix every panel where the layout put it, rounded, and lay the figure out no more.
        Constrained layout's solution varies in its last bits with the state of the fonts' caches,
        and an SVG names each panel's clipping rectangle by a hash of its unrounded corners: kept
        places give the same bytes every time."""
        for axes in self.figure.axes:
            place = axes.get_position()
            axes.set_position([round(value, PLACE_DECIMALS) for value in place.bounds])
        self.figure.set_layout_engine("none")

    def _widest_legend_that_fits(self, handles: Sequence[Any], labels: Sequence[str]) -> Legend:
        """The legend in as many columns as fit in the figure's width (one when none do)."""
        renderer = self.figure.canvas.get_renderer()
        for columns in range(len(labels), 0, -1):
            legend = self.figure.legend(handles, labels, loc="lower center", ncols=columns,
                                        frameon=False)
            room = LEGEND_WIDTH_SHARE * self.figure.bbox.width
            if columns == 1 or legend.get_window_extent(renderer).width <= room:
                return legend
            legend.remove()
        raise ValueError("a legend has at least one entry")


def _width(extent: Any) -> float:
    return float(extent.width)


def _height(extent: Any) -> float:
    return float(extent.height)


def _in_two_lines(text: str) -> str:
    """text broken at the space nearest its middle."""
    spaces = [place for place, character in enumerate(text) if character == " "]
    middle = min(spaces, key=lambda place: abs(2 * place - len(text)))
    return text[:middle] + "\n" + text[middle + 1:]
