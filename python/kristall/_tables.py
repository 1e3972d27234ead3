"""The tables as pandas DataFrames: from the engine part's columns, or from the CSV text a
sweep writes. Column names and kinds come from the tables' declarations, never written here."""

import io

import pandas

from . import _kristall

# How each kind of column reaches pandas: whole numbers as int64, reals as float64 (NaN for an
# empty cell), words (the update rule) as text.
_DTYPES = {"whole": "int64", "real": "float64", "word": str}


def from_columns(columns):
    """A DataFrame of the columns (a dict from name to values, in the table's order)."""
    return pandas.DataFrame(columns, columns=list(columns))


def from_csv(table, text, update_rule):
    """A DataFrame of the CSV text of table, as kristall-run writes it: the same columns and
    values as pandas.read_csv of kristall-run's file, each column of its declared kind."""
    columns = _kristall.table_columns(table, update_rule)
    header = text[: text.find(b"\n")].decode()
    names = [name for name, _ in columns]
    if header.split(",") != names:
        raise RuntimeError(f"the {table} table's header is {header!r}, not {','.join(names)!r}")
    return pandas.read_csv(io.BytesIO(text), dtype={name: _DTYPES[kind] for name, kind in columns})
