"""A notebook's use of the package kristall, as docs/python.md shows it, for the type checker
alone (typing_test.py runs mypy --strict over it; it is never run): every call must check
without an error, so the package's annotations cover what users write."""

import pathlib
from typing import Dict, List

import numpy as np
import numpy.typing as npt
import pandas

import kristall

field = kristall.Field(speed=10, crystals=100, pause=1, seed=7)
result: kristall.RunResult = field.run()
cut = kristall.Field(update="next-step").run(stop_after=np.int64(50))
finished: bool = result.finished and cut.steps <= 50
steps: int = result.steps + result.crystals + result.cells
picture: npt.NDArray[np.uint8] = field.picture
height, width = field.picture.shape
labels = field.labels
crystal_count = int(labels.max())
crystals: pandas.DataFrame = field.crystals
boundaries: pandas.DataFrame = field.boundaries
settings: Dict[str, object] = dict(field.settings)

torus = kristall.Field(crystals=100_000, size=(1024, 256), edges="periodic",
                       nucleation="saturation", delays="per-crystal")
square = kristall.Field(size=300, attempts=2, record_steps=True)
square.start()
while square.step():
    pass
recorded: pandas.DataFrame = square.steps
number: int = square.run_number

tables: Dict[str, pandas.DataFrame] = kristall.sweep(
    speed=range(5, 7), seed=[1, 2], update=["in-place", "next-step"])
runs: pandas.DataFrame = tables["runs"]
sizes = kristall.sweep(size=[256, (512, 128)], edges="closed,periodic", crystals=np.arange(1, 3),
                       runs=2, stop_after=100, jobs=2, tables=("runs", "crystals"))
names: List[str] = list(kristall.TABLE_NAMES) + [str(kristall.SIDE), kristall.__version__]

study: kristall.Study = kristall.study(["runs.csv", pathlib.Path("crystals.csv.gz")])
one: kristall.Study = kristall.study("runs.csv")
read_back = kristall.Study.from_folder(pathlib.Path("figure-data"))
columns: List[str] = study.setting_columns
has_topology: bool = study.given("topology")
summary: pandas.DataFrame = study.summary

drawn = kristall.figure(study, panels=["fraction", "avrami"], width_mm=89, spread="sd",
                        settings={"speed": [5, 10]})
drawn, caption = kristall.figure_and_caption(read_back, height_mm=120.5, font_size=8,
                                             edge_grains=True)
words: str = caption
kristall.save_figure(drawn, "figure.pdf", command="kristall-plot figure-data")
with open("figure.png", "wb") as file:
    kristall.save_figure(drawn, file, format="png", dpi=600)
