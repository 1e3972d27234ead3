"""kristall.Field: one field played as kristall-run plays it, with its tables as DataFrames."""

from __future__ import annotations

from typing import Optional

import pandas

from . import _arguments, _kristall, _tables


class Field(_kristall.Field):
    """One field on its own random sequence, played as kristall-run plays it.

    Parameters
    ----------
    speed : int
        "Max Speeddiff" (1 to 20): growth delays are drawn from 0 to speed - 1.
    crystals : int
        "Max. Anz. K-Punkte" (1 to 100000000): the most crystals a run seeds.
    pause : int
        "Pause zw. KrisStart" (1 to 20): a further seed is tried every pause steps.
    seed : int
        The seed of the field's random sequence (0 to 4294967295); 0 is the window's.
    update : str or None
        The update rule: "in-place" (the window's) or "next-step". None plays "in-place"
        without naming it, so the tables hold no update column, as kristall-run without
        --update writes them; a named rule adds the column.
    size : int, (int, int) or None
        The field's width and height in cells, each 1 to 16384: an int N is N x N, a tuple
        (width, height) a rectangle, as kristall-run's ``--size``. None plays the window's
        500 x 500 without naming it in the tables, as update does.
    edges : str or None
        "closed" (the window's: a cell on the edge has fewer neighbours) or "periodic" (the
        field wraps round, left to right and top to bottom), as kristall-run's ``--edges``.
        None plays "closed" without naming it in the tables, as update does.
    record_steps : bool
        Keep every step of the current run as a row of the steps table (``steps``).
    nucleation : str or None
        "continuous" (the window's law: ``attempts`` seeds at the run start and at every
        ``pause``-th step, while fewer than ``crystals`` are placed) or "saturation" (exactly
        ``crystals`` seeds at the run start, a try on a taken cell lost, none afterwards), as
        kristall-run's ``--nucleation``. None plays "continuous" without naming it.
    attempts : int or None
        The seeds tried at each moment of continuous nucleation, 1 to 1000000, as kristall-run's
        ``--attempts``. None plays 1 without naming it.
    delays : str or None
        "per-direction" (the window's: four delays drawn per seed) or "per-crystal" (one for all
        four directions), as kristall-run's ``--delays``. None plays "per-direction" without
        naming it.

    The runs of a field follow one another on one random sequence: ``run()`` called n times
    plays the runs of ``kristall-run --runs n`` with the same options, and ``start()`` with
    ``step()`` plays a run step by step, as the window's clicks and timer do. The field's
    picture and labels are NumPy arrays of shape (height, width), (500, 500) unless size says
    otherwise, indexed [row, column]; its tables' rows of the current run are pandas DataFrames
    with the tables' own column names.

    A value the study does not accept raises ValueError naming the keyword and the value
    ('speed must be a whole number from 1 to 20; got 25'); values of the wrong kind raise
    TypeError.

    Examples
    --------
    >>> field = Field(seed=0)
    >>> field.run()
    RunResult(steps=377, crystals=100, cells=250000, finished=True)
    >>> field.start()
    >>> while field.step():
    ...     pass
    >>> field.result.finished, field.run_number
    (True, 2)
    """

    def __init__(self, speed: _arguments.Whole = 10, crystals: _arguments.Whole = 100,
                 pause: _arguments.Whole = 1, seed: _arguments.Whole = 0,
                 update: Optional[str] = None, size: Optional[_arguments.Size] = None,
                 edges: Optional[str] = None, record_steps: bool = False,
                 nucleation: Optional[str] = None, attempts: Optional[_arguments.Whole] = None,
                 delays: Optional[str] = None) -> None:
        """Make the field, before its first run; the arguments are the class's."""
        if not isinstance(record_steps, bool):
            raise TypeError(f"record_steps takes a bool, not {type(record_steps).__name__}")
        super().__init__(_arguments.one_setting("speed", speed),
                         _arguments.one_setting("crystals", crystals),
                         _arguments.one_setting("pause", pause),
                         _arguments.one_setting("seed", seed),
                         _arguments.names("update", update, one=True),
                         _arguments.sizes(size, one=True),
                         _arguments.names("edges", edges, one=True), record_steps,
                         _arguments.names("nucleation", nucleation, one=True),
                         None if attempts is None else _arguments.one_setting("attempts", attempts),
                         _arguments.names("delays", delays, one=True))

    def run(self, stop_after: Optional[_arguments.Whole] = None) -> _kristall.RunResult:
        """Play the field's next run to its end, or cut it after stop_after steps.

        Parameters
        ----------
        stop_after : int or None
            Cut the run after this many steps (0 to 2147483647), as kristall-run's
            ``--stop-after`` does; None plays it until the field is full.

        Returns
        -------
        RunResult
            steps, crystals, cells and finished, as kristall-run's run line says them.

        The run starts as a click on "Wachsen!" does, also when a run is going on, and
        continues the field's random sequence, so the n-th call plays the n-th run of
        ``kristall-run --runs n`` with the same settings. The interpreter's lock is
        released while the run plays; Ctrl+C raises KeyboardInterrupt within a few
        milliseconds and leaves the run as it is, as a cut run, which ``step()`` may
        continue.
        """
        return super().run(_arguments.optional_whole("stop_after", stop_after))

    def __repr__(self) -> str:
        settings = ", ".join(f"{name}={value!r}" for name, value in self.settings.items()
                             if value is not None)
        return f"kristall.Field({settings})"

    @property
    def crystals(self) -> pandas.DataFrame:
        """The crystals table's rows of the field as it stands, a pandas DataFrame.

        One row per crystal seeded in the current run, with the columns of kristall-run's
        ``--crystals-csv`` (speed, crystals, pause, [update,] seed, run, crystal, grey, up,
        right, down, left, x, y, step, area, min_x, min_y, max_x, max_y, neighbours, boundary,
        border), all int64 but the update rule, a categorical column. Measured when asked:
        after a run it equals that run's rows of kristall-run's table; during a run, the rows
        the table would hold if the run were cut now.
        """
        return _tables.from_columns(self._crystal_columns())

    @property
    def boundaries(self) -> pandas.DataFrame:
        """The boundaries table's rows of the field as it stands, a pandas DataFrame.

        One row per pair of touching crystals (crystal < neighbour) with the number of cell
        edges they share, with the columns of kristall-run's ``--boundaries-csv``; measured when
        asked, as ``crystals`` is.
        """
        return _tables.from_columns(self._boundary_columns())

    @property
    def steps(self) -> pandas.DataFrame:
        """The steps table's rows of the current run so far, a pandas DataFrame.

        One row per step, the run start as step 0, with the columns of kristall-run's
        ``--steps-csv`` (..., step, cells, seeded, front). Only for a Field made with
        ``record_steps=True``; otherwise RuntimeError.
        """
        return _tables.from_columns(self._step_columns())
