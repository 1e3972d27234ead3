"""kristall.figure: a study's figure for print, a matplotlib Figure drawn from a kristall.Study,
with its caption; and save_figure, which writes it the same, byte for byte, every time."""

from __future__ import annotations

import os
import pathlib
from typing import IO, TYPE_CHECKING, Iterable, List, Mapping, Optional, Tuple, Union

import matplotlib.figure
import matplotlib.lines

from . import _caption, _figure_content, _figure_layout, _figure_panels, _figure_style

if TYPE_CHECKING:
    from ._study import Study

DEFAULT_WIDTH_MM = 183
DEFAULT_FONT_POINTS = 7
DEFAULT_DPI = 300
FORMATS = tuple(_figure_style.METADATA)
# The panels whose legend names the lines of theory.
_THEORY_PANELS = ("avrami", "exponent")


def figure(study: Study, panels: Union[str, Iterable[str], None] = None,
           width_mm: float = DEFAULT_WIDTH_MM, height_mm: Optional[float] = None,
           font_size: float = DEFAULT_FONT_POINTS, spread: str = "sem",
           settings: Optional[Mapping[str, object]] = None,
           edge_grains: bool = False) -> matplotlib.figure.Figure:
    """Draw a study's figure: its growth curves, Avrami exponents, grain sizes and topology.

    Parameters
    ----------
    study : kristall.Study
        What ``kristall.study`` or ``Study.from_folder`` read.
    panels : list of str or None
        The panels, drawn in the order named and lettered a, b, c, ...: "fraction" (mean
        transformed fraction X against step t, with a band of the spread), "avrami" (the mean
        curve's points in Avrami's coordinates, with each setting's exponent as a line through
        them and the theory's n = 2 and n = 3), "exponent" (the mean Avrami exponent n with its
        95 % confidence interval against the setting that varies most), "sizes" (the grains'
        share per bin of area / mean area, with the fitted log-normal), "neighbours" (the share
        of inside grains with n neighbours), "lewis" (area / mean area against n, with Lewis'
        fitted line), "aboav" (n m(n) against n, with Aboav-Weaire's fitted line). None: each
        of these, in this order, that the study has points for.
    width_mm, height_mm : float
        The printed size in millimetres, each from 30 to 500: 85 to 89 mm (a journal's column)
        gives two panel columns, 170 to 183 mm (its page) three. height_mm None: as tall as
        the panels and the legend need, at most 240 mm.
    font_size : float
        Points, from 4 to 24, of every text: tick labels, axis titles, legend, panel letters.
    spread : str
        What the bands and the Lewis and Aboav-Weaire bars show: "sd" (standard deviation) or
        "sem" (standard error of the mean).
    settings : dict or None
        The settings to show, by the values of setting columns: ``{"speed": [5, 10],
        "update": ["next-step"]}`` shows the settings with speed 5 or 10 under the next-step
        rule. None: all, or for more than 10 an even choice in which every value shown is shown
        at the same values of the other columns.
    edge_grains : bool
        Whether the size distribution counts the grains touching the field's edge, too (it
        always does without the grains' topology, which tells them).

    Returns
    -------
    matplotlib.figure.Figure
        Exactly width_mm by its height; every setting in one colour and marker in every panel,
        one legend below the panels. Points from fewer than 5 runs or grains are left out.
        ``save_figure`` writes it reproducibly; ``figure_and_caption`` gives its caption too.

    Raises ValueError for an unknown panel, a panel without points, a spread, size or setting
    that is not accepted.
    """
    return figure_and_caption(study, panels, width_mm, height_mm, font_size, spread, settings,
                              edge_grains)[0]


def figure_and_caption(study: Study, panels: Union[str, Iterable[str], None] = None,
                       width_mm: float = DEFAULT_WIDTH_MM, height_mm: Optional[float] = None,
                       font_size: float = DEFAULT_FONT_POINTS, spread: str = "sem",
                       settings: Optional[Mapping[str, object]] = None,
                       edge_grains: bool = False) -> Tuple[matplotlib.figure.Figure, str]:
    """The figure as ``figure`` draws it for the same arguments, and its caption: a paragraph
    saying what each panel, band, bar and line shows, the Avrami fit window, the runs and grains
    counted, the points left out and the settings shown.

    Returns
    -------
    (matplotlib.figure.Figure, str)
    """
    _figure_layout.check_size(width_mm, height_mm, font_size)
    content = _figure_content.FigureContent(study, panels, spread, settings, edge_grains)
    with _figure_style.drawing(font_size):
        drawn = matplotlib.figure.Figure()
        layout = _figure_layout.FigureLayout(drawn, len(content.panels), width_mm, height_mm,
                                             font_size, *_legend_entries(content))
        for index, name in enumerate(content.panels):
            axes = layout.axes(index)
            _figure_panels.draw(name, axes, content)
            axes.set_title(_figure_layout.panel_letter(index), loc="left", fontweight="bold")
            _figure_style.style_ticks(axes, font_size)
        # Lays the figure out and makes its ticks while the figure's parameters hold.
        layout.settle()
    return drawn, _caption.caption(content)


def save_figure(drawn: matplotlib.figure.Figure, file: Union[str, os.PathLike[str], IO[bytes]],
                format: Optional[str] = None, dpi: float = DEFAULT_DPI,
                command: Optional[str] = None) -> None:
    """Write a figure as PDF, SVG or PNG (format, or the file name's extension), at its own size,
    with text kept as text (TrueType fonts embedded in a PDF), no date, and kristall-plot and its
    version as its creator: the same figure gives the same bytes every time. dpi is a PNG's
    resolution. command, the command line that drew the figure, is kept as the PDF's Subject,
    the SVG's Description or the PNG's Comment.

    file is a path or a binary file object (which needs format).
    """
    if format is None:
        if not isinstance(file, (str, pathlib.PurePath)):
            raise ValueError("save_figure needs the format of a file object")
        format = pathlib.PurePath(file).suffix[1:].lower()
    if format not in FORMATS:
        raise ValueError(f"save_figure writes {', '.join(FORMATS)}, not {format!r}")
    with _figure_style.saving():
        drawn.savefig(file, format=format, dpi=dpi,
                      metadata=_figure_style.metadata(format, command))


def _legend_entries(content: _figure_content.FigureContent
                    ) -> Tuple[List[matplotlib.lines.Line2D], List[str]]:
    """The legend's handles and labels: each setting shown, then the lines of theory where a
    panel draws them, then Kolmogorov's exact curve where the fraction panel draws it."""
    handles = [matplotlib.lines.Line2D([], [], color=setting.colour, marker=setting.marker)
               for setting in content.settings]
    labels = [setting.label for setting in content.settings]
    if any(name in _THEORY_PANELS for name in content.panels):
        for exponent, dashes in _figure_style.THEORY_EXPONENTS.items():
            handles.append(matplotlib.lines.Line2D([], [], color=_figure_style.THEORY_COLOUR,
                                                   linestyle=dashes,
                                                   linewidth=_figure_style.THIN_LINE_WIDTH))
            labels.append(_figure_panels.theory_label(exponent))
    if _figure_panels.draws_exact_curve(content):
        handles.append(matplotlib.lines.Line2D([], [], color=_figure_style.EXACT_CURVE_COLOUR,
                                               linewidth=_figure_style.THIN_LINE_WIDTH))
        labels.append(_figure_panels.EXACT_CURVE_LABEL)
    return handles, labels
