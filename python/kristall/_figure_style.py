"""How the study figure looks, apart from what it shows: the settings' colours and markers, the
theory lines' styles, the matplotlib parameters it is drawn and saved with, and the metadata of
its files. Every look the figure has is chosen here once."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, ContextManager, Dict, Optional, Tuple

import matplotlib

from ._version import PLOT_PROGRAM_AND_VERSION

if TYPE_CHECKING:
    from matplotlib.axes import Axes

# Okabe and Ito's palette, told apart by readers with any common colour blindness, with Paul
# Tol's wine and olive, so that the most settings a figure chooses to show (10) each have a
# colour of their own; yellow last, as it is the faintest on white.
COLOURS = ("#000000", "#E69F00", "#56B4E9", "#009E73", "#0072B2", "#D55E00", "#CC79A7",
           "#882255", "#999933", "#F0E442")
# One marker more than colours, so that a reader's choice of more settings still gives each
# setting a pair of its own, up to 10 x 11.
MARKERS = ("o", "s", "^", "D", "v", "P", "X", "<", ">", "p", "h")

# Avrami's exponents of theory (2: growth from seeds placed at once on a plane; 3: seeds that keep
# coming at a steady rate), each with the line style that tells it apart: dashed and dotted.
THEORY_EXPONENTS = {2: "--", 3: ":"}
THEORY_COLOUR = "0.45"
# Kolmogorov's exact curve beside the measured mean fractions.
EXACT_CURVE_COLOUR = "black"
# What a point stands on: the thin lines joining the exponents of settings that differ in the
# x axis's setting alone.
GUIDE_COLOUR = "0.75"

BAND_ALPHA = 0.2
LINE_WIDTH = 1.0
THIN_LINE_WIDTH = 0.6
MARKER_SIZE = 3.5
# A dense series (a point per step) shows its markers at about this many places, enough to tell
# the settings apart without hiding the line.
MARKERS_PER_CURVE = 8
DENSE_MARKER_SIZE = 2.2
ERROR_CAP_SIZE = 1.5
TICK_LENGTH = 2.5

HASH_SALT = "kristall"
CREATOR = PLOT_PROGRAM_AND_VERSION
# Per format: what the file says of itself; no date, so the same figure gives the same bytes.
METADATA: Dict[str, Dict[str, Optional[str]]] = {
    "pdf": {"Creator": CREATOR, "CreationDate": None, "ModDate": None},
    "svg": {"Creator": CREATOR, "Date": None},
    "png": {"Software": CREATOR},
}
# Per format: the key under which a figure records the command line that drew it.
COMMAND_KEY = {"pdf": "Subject", "svg": "Description", "png": "Comment"}


def metadata(file_format: str, command: Optional[str] = None) -> Dict[str, Optional[str]]:
    """What a file of file_format says of itself: kristall-plot and its version as its creator,
    no date, and command (the command line that drew it) when given."""
    said = dict(METADATA[file_format])
    if command is not None:
        said[COMMAND_KEY[file_format]] = command
    return said

# Parameters read when a file is written rather than when an artist is made.
_SAVING: Dict[str, Any] = {
    "font.family": "DejaVu Sans",
    "svg.hashsalt": HASH_SALT,
    "svg.fonttype": "none",  # text stays text, found and restyled in the file
    "pdf.fonttype": 42,  # TrueType, embedded: text stays text in the PDF as well
    "axes.unicode_minus": True,
}


def drawing(font_points: float) -> ContextManager[None]:
    """A context in which the figure's artists are made: every text font_points big, lines and
    ticks to print at journal size. Only inside it; the caller's parameters stay as they were."""
    context: ContextManager[None] = matplotlib.rc_context({
        **_SAVING,
        "font.size": font_points,
        "axes.titlesize": font_points,
        "axes.labelsize": font_points,
        "xtick.labelsize": font_points,
        "ytick.labelsize": font_points,
        "legend.fontsize": font_points,
        "legend.title_fontsize": font_points,
        "axes.linewidth": THIN_LINE_WIDTH,
        "lines.linewidth": LINE_WIDTH,
        "lines.markersize": MARKER_SIZE,
        "patch.linewidth": THIN_LINE_WIDTH,
        "axes.formatter.use_mathtext": False,
    })
    return context


def saving() -> ContextManager[None]:
    """A context in which a figure is written, so that its bytes depend on the figure alone."""
    context: ContextManager[None] = matplotlib.rc_context(_SAVING)
    return context


def style_ticks(axes: Axes, font_points: float) -> None:
    """Tick labels and marks as the figure's, kept by the axes themselves: ticks that matplotlib
    makes later, when a file is written, look the same."""
    axes.tick_params(which="both", labelsize=font_points, length=TICK_LENGTH,
                     width=THIN_LINE_WIDTH)
    axes.tick_params(which="minor", length=TICK_LENGTH / 2)


def colour_and_marker(index: int) -> Tuple[str, str]:
    """The colour and marker of the index-th setting shown."""
    return COLOURS[index % len(COLOURS)], MARKERS[index % len(MARKERS)]

