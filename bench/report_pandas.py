"""pandas' way to what kristall-report computes from a steps and a runs table: read both, then
each setting's mean and spread of the cells at every step, and of every runs table column.

Usage: report_pandas.py STEPS.csv RUNS.csv
"""

import sys

import pandas

SETTING = ["speed", "crystals", "pause"]

steps = pandas.read_csv(sys.argv[1])
curves = steps.groupby(SETTING + ["step"])["cells"].agg(["mean", "std"])
runs = pandas.read_csv(sys.argv[2])
summary = runs.groupby(SETTING).agg(["mean", "std"])
print(f"{len(curves)} curve points, {len(summary)} settings")
