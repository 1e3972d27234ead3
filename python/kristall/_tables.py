"""The tables as pandas DataFrames: from the engine part's columns, or from the CSV text a
sweep writes. Column names come from the tables' declarations, never written here."""

import io

import pandas


def from_columns(columns):
    """A DataFrame of the columns (a dict from name to values, in the table's order)."""
    return pandas.DataFrame(columns, columns=list(columns))


def from_csv(text):
    """The DataFrame pandas.read_csv makes of the CSV text of a table as kristall-run writes it,
    read the same way as the file kristall-run writes for the same command, so that both are
    equal to the kinds of their columns."""
    return pandas.read_csv(io.BytesIO(text))
