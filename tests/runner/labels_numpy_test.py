"""The label image of kristall-run against the crystals and boundaries tables, recomputed with a
few lines of NumPy: each crystal's area, box, neighbours, boundary and border edges, and each
touching pair's shared edges, for finished runs and for runs cut short (free cells, 0 in the
image). The image is read by scikit-image as a uint16 label image, and PIL agrees with it.

Run by ctest with pytest; KRISTALL_RUN names the program.
"""

import os
import subprocess

import numpy
import pandas
import pytest
from PIL import Image
from skimage import io

KRISTALL_RUN = os.environ["KRISTALL_RUN"]
FIELD = 500

CASES = {
    "default field": ["--seed", "3"],
    "fast growth, few crystals": ["--speed", "2", "--crystals", "7", "--seed", "11"],
    "slow seeding, cut short": ["--speed", "20", "--crystals", "200", "--pause", "20",
                                "--seed", "5", "--stop-after", "400"],
    "cut after the first step": ["--stop-after", "1", "--seed", "9"],
}


def played(folder, options):
    labels, crystals, boundaries = (os.path.join(folder, name)
                                    for name in ("labels.png", "crystals.csv", "boundaries.csv"))
    subprocess.run([KRISTALL_RUN, *options, "--labels", labels, "--crystals-csv", crystals,
                    "--boundaries-csv", boundaries], check=True, stdout=subprocess.DEVNULL)
    return io.imread(labels), pandas.read_csv(crystals), pandas.read_csv(boundaries)


def touching_pairs(labels):
    """Every pair of different crystals sharing a cell edge, smaller number first, with the
    number of edges they share."""
    pairs = []
    for a, b in ((labels[:, :-1], labels[:, 1:]), (labels[:-1, :], labels[1:, :])):
        touching = (a != b) & (a > 0) & (b > 0)
        pairs.append(numpy.stack([numpy.minimum(a, b)[touching], numpy.maximum(a, b)[touching]]))
    both = numpy.concatenate(pairs, axis=1).T
    found, edges = numpy.unique(both, axis=0, return_counts=True)
    return pandas.DataFrame({"crystal": found[:, 0], "neighbour": found[:, 1], "edges": edges})


@pytest.mark.parametrize("options", CASES.values(), ids=CASES.keys())
def test_tables_agree_with_the_label_image(tmp_path, options):
    labels, crystals, boundaries = played(tmp_path, options)
    assert labels.dtype == numpy.uint16 and labels.shape == (FIELD, FIELD)
    numpy.testing.assert_array_equal(numpy.asarray(Image.open(tmp_path / "labels.png")), labels)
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

    pairs = touching_pairs(labels)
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
    border = numpy.bincount(frame, minlength=seeded + 1)
    assert list(crystals["border"]) == list(border[1:])
