"""kristall.sweep: a sweep played as kristall-run plays it, its tables as DataFrames."""

from __future__ import annotations

from typing import Dict, Optional

import pandas

from . import _arguments, _kristall, _tables


def sweep(speed: _arguments.Series = 10, crystals: _arguments.Series = 100,
          pause: _arguments.Series = 1, seed: _arguments.Series = 0,
          update: Optional[_arguments.Names] = None, size: Optional[_arguments.Sizes] = None,
          edges: Optional[_arguments.Names] = None, runs: _arguments.Whole = 1,
          stop_after: Optional[_arguments.Whole] = None, jobs: Optional[_arguments.Whole] = None,
          tables: _arguments.Names = _kristall.TABLE_NAMES,
          nucleation: Optional[_arguments.Names] = None,
          attempts: Optional[_arguments.Series] = None,
          delays: Optional[_arguments.Names] = None) -> Dict[str, pandas.DataFrame]:
    """Play every combination of the settings and seeds, and return the study's tables.

    Parameters
    ----------
    speed, crystals, pause, seed : int, range or list of int
        The values of each setting (ranges as for ``Field``). Every combination is a field, speed
        varying slowest, then crystals, pause, the update rule, the size, the edges, and the
        seed fastest; a list is played in its own order, each value at most once.
        ``speed=range(5, 7)`` is kristall-run's ``--speed 5..6``.
    update : str, list of str or None
        "in-place", "next-step", or both (a list, or "in-place,next-step"), as kristall-run's
        ``--update``; the tables then hold an update column. None (the default) plays
        "in-place" without the column.
    size : int, (int, int), list of them, or None
        The fields' sizes, as for ``Field`` (N for N x N, (width, height) for a rectangle), or
        several as a list played in its own order, each size at most once: ``size=[256, (512,
        128)]`` is kristall-run's ``--size 256,512x128``. None (the default) plays 500 x 500
        without naming the size in the tables.
    edges : str, list of str or None
        "closed", "periodic", or both (a list, or "closed,periodic"), as kristall-run's
        ``--edges``. None (the default) plays "closed" without naming the edges in the tables.
    runs : int
        Runs per field, on the field's one random sequence (1 to 2147483647).
    stop_after : int or None
        Cut every run after this many steps (0 to 2147483647); None plays each to its end.
    jobs : int or None
        Threads (1 to 256); None: one per processor the process may use, as kristall-run.
    tables : sequence of str
        The tables to return, of "runs", "steps", "crystals" and "boundaries".
    nucleation, delays : str, list of str or None
        The laws, as for ``Field``, or both of a kind (a list, or "continuous,saturation"), as
        kristall-run's ``--nucleation`` and ``--delays``; None plays the window's law unnamed.
        Fields vary after the edges: nucleation, attempts, delays, then the seed.
    attempts : int, range, list of int or None
        The seeds tried at each moment of continuous nucleation, a series as ``speed`` (1 to
        1000000), as kristall-run's ``--attempts``; None plays 1 unnamed.

    Returns
    -------
    dict of str to pandas.DataFrame
        Each table asked for, in the order asked, with the columns of the CSV table
        kristall-run writes for the same command (``--runs-csv`` and so on) and its values, as
        ``pandas.read_csv`` reads them from that file, rows in field order. Every column has one
        kind whatever the rows: counts and settings int64, ``finished`` bool, means and fits
        float64 (NaN where the file leaves a cell empty), the update rule a categorical column
        of "in-place" and "next-step"; a table without rows has the same columns and kinds.

    The fields are played on ``jobs`` threads with the interpreter's lock released. Ctrl+C
    raises KeyboardInterrupt within a fraction of a second: every thread ends its current run
    and nothing is returned. Bad values raise ValueError naming the keyword and the value
    ('seed lists 4 more than once'), values of the wrong kind TypeError.

    Examples
    --------
    >>> tables = sweep(speed=range(5, 7), seed=range(1, 3), tables=["runs"])
    >>> tables["runs"][["speed", "seed", "steps"]].values.tolist()
    [[5, 1, 217], [5, 2, 288], [6, 1, 258], [6, 2, 304]]
    """
    names = _arguments.table_names(tables)
    played = _kristall.sweep_tables(
        _arguments.series("speed", speed), _arguments.series("crystals", crystals),
        _arguments.series("pause", pause), _arguments.series("seed", seed),
        _arguments.names("update", update), _arguments.sizes(size),
        _arguments.names("edges", edges), _arguments.whole("runs", runs),
        _arguments.optional_whole("stop_after", stop_after),
        _arguments.optional_whole("jobs", jobs), names,
        _arguments.names("nucleation", nucleation),
        None if attempts is None else _arguments.series("attempts", attempts),
        _arguments.names("delays", delays))
    return {name: _tables.from_columns(columns) for name, columns in played.items()}
