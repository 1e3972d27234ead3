"""Crystal growth for notebooks: the engine and the study of kristall-run, on the window's
500 x 500 field or on fields of any size up to 16384 x 16384 with closed or periodic edges.

A field is played as kristall-run plays it, on the same engine, and shown as NumPy arrays; a
sweep is played as kristall-run plays it, on every processor, and its tables come back as pandas
DataFrames with the tables' own columns.

>>> import kristall
>>> field = kristall.Field(speed=10, crystals=100, pause=1, seed=0)
>>> field.run()
RunResult(steps=377, crystals=100, cells=250000, finished=True)
>>> field.picture.shape, field.picture.dtype
((500, 500), dtype('uint8'))
>>> kristall.Field(size=(300, 200), edges="periodic").picture.shape   # (height, width)
(200, 300)
>>> tables = kristall.sweep(speed=range(5, 7), seed=[1, 2], tables=("runs",))
>>> list(tables["runs"].columns)[:6]
['speed', 'crystals', 'pause', 'seed', 'run', 'steps']

Names
-----
Field
    One field on its own random sequence, played run by run or step by step, with its picture,
    its crystal labels and its tables' rows.
sweep
    Every combination of settings and seeds, on many threads; the runs, steps, crystals and
    boundaries tables as DataFrames.
RunResult
    How a run ended: steps, crystals, cells, finished.
SIDE
    The side of a field whose size is not given, 500 cells.
TABLE_NAMES
    The tables a sweep can return: runs, steps, crystals, boundaries.
study
    What kristall-report computes of a study's tables (the summary and the figure data), as a
    Study of DataFrames.
figure, figure_and_caption, save_figure
    The study's figure, drawn with matplotlib, for a journal's one or two columns; with its
    caption; written as PDF, SVG or PNG, the same bytes every time.

__version__
    The version of the package and of kristall-run, kristall-report and kristall-plot.

Arguments are checked as kristall-run checks its options of the same names: a value it refuses
raises ValueError in its words ('--speed accepts a whole number from 1 to 20 ..., not "25"'), a
value of the wrong kind raises TypeError.
"""

from typing import TYPE_CHECKING, Any

from ._version import __version__ as __version__
from ._kristall import SIDE, TABLE_NAMES, RunResult
from ._field import Field
from ._study import Study, study
from ._sweep import sweep

# The figure's names, whose module imports matplotlib: only when one is first used, so that
# playing fields needs no plotting library. Type checkers, which import nothing, see them as
# imported here.
_FIGURE_NAMES = ("figure", "figure_and_caption", "save_figure")
if TYPE_CHECKING:
    from ._figure import figure, figure_and_caption, save_figure


def __getattr__(name: str) -> Any:
    if name in _FIGURE_NAMES:
        from . import _figure
        return getattr(_figure, name)
    raise AttributeError(f"module 'kristall' has no attribute {name!r}")

__all__ = ["Field", "RunResult", "SIDE", "Study", "TABLE_NAMES", "figure", "figure_and_caption",
           "save_figure", "study", "sweep"]
