"""The label image of kristall-run against the crystals and boundaries tables, recomputed with a
few lines of NumPy: each crystal's area, box, neighbours, boundary and border edges, and each
touching pair's shared edges, for finished runs and for runs cut short (free cells, 0 in the
image), on fields of several shapes with closed and periodic edges. A PNG is read by
scikit-image as a uint16 label image and PIL agrees with it; a TIFF is read by scikit-image
(through tifffile) as uint32 labels and tifffile agrees with it.

Run by ctest with pytest; KRISTALL_RUN names the program.
"""

import os
import subprocess

import numpy
import pandas
import pytest
import tifffile
from PIL import Image
from skimage import io

KRISTALL_RUN = os.environ["KRISTALL_RUN"]
FIELD = 500
# The largest crystal number a 16-bit PNG holds.
LARGEST_PNG_LABEL = 65535

# Each case: its options, the label image's file name, and the field's width, height and edges.
CASES = {
    "default field": (["--seed", "3"], "labels.png", (FIELD, FIELD, "closed")),
    "fast growth, few crystals": (["--speed", "2", "--crystals", "7", "--seed", "11"],
                                  "labels.png", (FIELD, FIELD, "closed")),
    "slow seeding, cut short": (["--speed", "20", "--crystals", "200", "--pause", "20",
                                 "--seed", "5", "--stop-after", "400"], "labels.png",
                                (FIELD, FIELD, "closed")),
    "cut after the first step": (["--stop-after", "1", "--seed", "9"], "labels.png",
                                 (FIELD, FIELD, "closed")),
    "wide closed field": (["--size", "37x11", "--crystals", "6", "--seed", "2"], "labels.png",
                          (37, 11, "closed")),
    "tall periodic field as TIFF": (["--size", "40x90", "--edges", "periodic", "--speed", "3",
                                     "--crystals", "30", "--seed", "4"], "labels.tif",
                                    (40, 90, "periodic")),
    "periodic field cut short": (["--size", "200x130", "--edges", "periodic", "--seed", "6",
                                  "--stop-after", "60"], "labels.tiff", (200, 130, "periodic")),
    "a column, periodic": (["--size", "1x300", "--edges", "periodic", "--speed", "5",
                            "--crystals", "9"], "labels.png", (1, 300, "periodic")),
    "a row, closed": (["--size", "300x1", "--speed", "5", "--crystals", "9"], "labels.tif",
                      (300, 1, "closed")),
    "two columns, periodic": (["--size", "2x50", "--edges", "periodic", "--crystals", "5"],
                              "labels.png", (2, 50, "periodic")),
    "hundreds of crystals, periodic": (["--size", "1500x1100", "--edges", "periodic",
                                            "--speed", "20", "--crystals", "5000", "--seed", "1"],
                                           "labels.tif", (1500, 1100, "periodic")),
    "a crystal setting beyond 16 bits": (["--size", "300x200", "--speed", "20",
                                          "--crystals", "70000"], "labels.tif",
                                         (300, 200, "closed")),
}


def played(folder, options, label_name):
    labels, crystals, boundaries = (os.path.join(folder, name)
                                    for name in (label_name, "crystals.csv", "boundaries.csv"))
    subprocess.run([KRISTALL_RUN, *options, "--labels", labels, "--crystals-csv", crystals,
                    "--boundaries-csv", boundaries], check=True, stdout=subprocess.DEVNULL)
    pairs = pandas.read_csv(boundaries)
    if "edges.1" in pairs:
        # A command that names the edges writes the field's edges in the run key: the pair's
        # shared edges are then the second column of that name.
        pairs = pairs.drop(columns="edges").rename(columns={"edges.1": "edges"})
    return io.imread(labels), pandas.read_csv(crystals), pairs


def touching_pairs(labels, periodic):
    """Every pair of different crystals sharing a cell edge, smaller number first, with the
    number of edges they share; on a periodic field also across its edges."""
    pairs = []
    sides = [(labels[:, :-1], labels[:, 1:]), (labels[:-1, :], labels[1:, :])]
    if periodic:
        sides += [(labels[:, -1], labels[:, 0]), (labels[-1, :], labels[0, :])]
    for a, b in sides:
        touching = (a != b) & (a > 0) & (b > 0)
        pairs.append(numpy.stack([numpy.minimum(a, b)[touching], numpy.maximum(a, b)[touching]]))
    both = numpy.concatenate(pairs, axis=1).T
    found, edges = numpy.unique(both, axis=0, return_counts=True)
    return pandas.DataFrame({"crystal": found[:, 0], "neighbour": found[:, 1], "edges": edges})


@pytest.mark.parametrize("options, label_name, shape", CASES.values(), ids=CASES.keys())
def test_tables_agree_with_the_label_image(tmp_path, options, label_name, shape):
    width, height, edges = shape
    periodic = edges == "periodic"
    labels, crystals, boundaries = played(tmp_path, options, label_name)
    assert labels.shape == (height, width)
    if label_name.endswith(".png"):
        assert labels.dtype == numpy.uint16
        numpy.testing.assert_array_equal(numpy.asarray(Image.open(tmp_path / label_name)), labels)
    else:
        assert labels.dtype == numpy.uint32
        numpy.testing.assert_array_equal(tifffile.imread(tmp_path / label_name), labels)
    seeded = len(crystals)
    assert labels.max() <= seeded
    assert list(crystals["crystal"]) == list(range(1, seeded + 1))

    area = numpy.bincount(labels.ravel(), minlength=seeded + 1)
    assert list(crystals["area"]) == list(area[1:])
    rows, columns = numpy.nonzero(labels)
    for crystal in crystals.itertuples():
        where = labels[rows, columns] == crystal.crystal
        if where.any():
            assert (crystal.min_x, crystal.max_x) == (columns[where].min(), columns[where].max())
            assert (crystal.min_y, crystal.max_y) == (rows[where].min(), rows[where].max())
        # The seed cell still belongs to its crystal.
        assert labels[crystal.y, crystal.x] == crystal.crystal

    pairs = touching_pairs(labels, periodic)
    pandas.testing.assert_frame_equal(
        boundaries[["crystal", "neighbour", "edges"]].reset_index(drop=True),
        pairs.astype(boundaries[["crystal", "neighbour", "edges"]].dtypes), check_dtype=False)
    boundary = numpy.zeros(seeded + 1, dtype=int)
    neighbours = numpy.zeros(seeded + 1, dtype=int)
    for pair in pairs.itertuples():
        for crystal in (pair.crystal, pair.neighbour):
            boundary[crystal] += pair.edges
            neighbours[crystal] += 1
    assert list(crystals["boundary"]) == list(boundary[1:])
    assert list(crystals["neighbours"]) == list(neighbours[1:])

    frame = numpy.concatenate([labels[0, :], labels[-1, :], labels[:, 0], labels[:, -1]])
    border = numpy.bincount(frame, minlength=seeded + 1) * (0 if periodic else 1)
    assert list(crystals["border"]) == list(border[1:])


def test_more_than_255_crystals_are_numbered_alike_in_png_and_tiff(tmp_path):
    # Seeds come one a step, so the field must take over 255 steps to fill.
    options = ["--size", "1800x1400", "--speed", "20", "--crystals", "3000", "--seed", "8"]
    images = []
    for name in ("labels.png", "labels.tif"):
        subprocess.run([KRISTALL_RUN, *options, "--labels", tmp_path / name], check=True,
                       stdout=subprocess.DEVNULL)
        images.append(io.imread(tmp_path / name))
    assert images[0].max() > 255
    numpy.testing.assert_array_equal(images[0], images[1])


@pytest.mark.parametrize("name", ["labels.png", "labels.PNG", "labels"])
def test_a_png_label_image_is_refused_for_more_crystals_than_it_numbers(tmp_path, name):
    crystals = str(LARGEST_PNG_LABEL + 1)
    done = subprocess.run([KRISTALL_RUN, "--crystals", f"10,{crystals}", "--labels",
                           tmp_path / name, "--runs-csv", tmp_path / "runs.csv"],
                          capture_output=True, text=True, check=False)
    assert done.returncode == 2
    assert ".tif" in done.stderr and crystals in done.stderr
    assert done.stdout == ""
    assert list(tmp_path.iterdir()) == []
