"""kristall-report on tables that name the laws of nucleation and delays and the attempts a
moment: a hand-made study of periodic and closed 4 x 4 fields under the next-step rule at speed 1.

The summary and the figure data name each setting's laws; Kolmogorov's exact curve, computed
here cell by cell of the torus, is the curves' kolmogorov_fraction where it holds and empty
elsewhere, and the summary's kolmogorov_max_se is the measured mean's largest departure from it
in standard errors. A study without periodic edges writes neither column; a merge gives the rows
of a table without the laws the values it stands for; a refusal names a run by its laws.

Environment: KRISTALL_REPORT, the program.
"""

import csv
import io
import math
import os
import pathlib
import subprocess
import tempfile
import unittest

REPORT = os.environ["KRISTALL_REPORT"]

KEY = "speed,crystals,pause,update,width,height,edges,nucleation,attempts,delays"
RUNS_HEADER = KEY + ",seed,run,steps,seeded,cells,finished,mean_area,avrami_n,avrami_k\n"
STEPS_HEADER = KEY + ",seed,run,step,cells,seeded,front\n"
SIDE = 4
CELLS = SIDE * SIDE

# Per setting, each run's crystallised cells after each step, in field order.
STUDY = [
    ("1,2,1,next-step,4,4,closed,saturation,1,per-direction", [[2, 8, 16], [1, 6, 14, 16]]),
    ("1,2,1,next-step,4,4,periodic,saturation,1,per-crystal", [[2, 9, 16], [2, 7, 15, 16]]),
    ("1,6,2,next-step,4,4,periodic,continuous,3,per-direction", [[3, 10, 16], [3, 9, 15, 16]]),
]


def tables(study):
    runs, steps = RUNS_HEADER, STEPS_HEADER
    for key, played in study:
        for seed, cells in enumerate(played):
            run = f"{key},{seed},1"
            runs += f"{run},{len(cells) - 1},2,{cells[-1]},1,8,,\n"
            steps += "".join(f"{run},{t},{c},2,1\n" for t, c in enumerate(cells))
    return runs, steps


def ball(radius):
    """The cells of the 4 x 4 torus within L1 distance radius of one, counted one by one."""
    wrap = [min(d, SIDE - d) for d in range(SIDE)]
    return sum(1 for dx in wrap for dy in wrap if dx + dy <= radius)


def exact(setting, step):
    """Kolmogorov's expected fraction after step, or None where it does not hold."""
    crystals, pause, law, attempts = (int(setting["crystals"]), int(setting["pause"]),
                                      setting["nucleation"], int(setting["attempts"]))
    if setting["edges"] != "periodic":
        return None
    if law == "saturation":
        reaches = [step] * crystals
    else:
        moments = [0] + list(range(pause, step + 1, pause))
        if attempts * len(moments) > crystals:
            return None
        reaches = [step if s == 0 else step - s + 1 for s in moments for _ in range(attempts)]
    free = 1.0
    for reach in reaches:
        free *= 1 - ball(reach) / CELLS
    return 1 - free


def read_csv(text):
    return list(csv.DictReader(io.StringIO(text)))


class ReportLaws(unittest.TestCase):
    def report(self, folder, *arguments, study=STUDY):
        paths = []
        for name, text in zip(("runs.csv", "steps.csv"), tables(study)):
            paths.append(folder / name)
            paths[-1].write_text(text)
        done = subprocess.run([REPORT, *arguments, *map(str, paths)], capture_output=True,
                              text=True, check=False)
        return done

    def test_summary_and_curves_name_the_laws_and_hold_the_exact_curve(self):
        with tempfile.TemporaryDirectory() as temporary:
            folder = pathlib.Path(temporary)
            done = self.report(folder, "--figure-data", str(folder / "figure"))
            self.assertEqual((done.returncode, done.stderr), (0, ""))
            summary_text = (folder / "figure" / "summary.csv").read_text()
            self.assertTrue(summary_text.startswith(KEY + ",fields,runs,"))
            self.assertTrue(summary_text.splitlines()[0].endswith(",mu2_se,kolmogorov_max_se"))
            summary = read_csv(summary_text)
            curves = read_csv((folder / "figure" / "curves.csv").read_text())
            self.assertEqual(list(curves[0])[-1], "kolmogorov_fraction")
            self.assertEqual([",".join(row[c] for c in KEY.split(",")) for row in summary],
                             [key for key, _ in STUDY])
            for row, (key, played) in zip(summary, STUDY):
                of_setting = [c for c in curves if ",".join(c[k] for k in KEY.split(",")) == key]
                self.assertEqual(len(of_setting), max(map(len, played)))
                departures = []
                for step, curve in enumerate(of_setting):
                    expected = exact(row, step)
                    if expected is None:
                        self.assertEqual(curve["kolmogorov_fraction"], "", f"{key} step {step}")
                        continue
                    self.assertAlmostEqual(float(curve["kolmogorov_fraction"]), expected,
                                           places=5, msg=f"{key} step {step}")
                    values = [cells[min(step, len(cells) - 1)] / CELLS for cells in played]
                    mean = sum(values) / len(values)
                    sem = math.sqrt(sum((v - mean) ** 2 for v in values)
                                    / (len(values) - 1) / len(values))
                    if 0.01 <= expected <= 0.99 and sem > 0:
                        departures.append(abs(mean - expected) / sem)
                if departures:
                    self.assertAlmostEqual(float(row["kolmogorov_max_se"]), max(departures),
                                           places=4, msg=key)
                else:
                    self.assertEqual(row["kolmogorov_max_se"], "", key)
            # The continuous setting's tries pass its crystals from step 2 on; the closed field
            # has no exact curve at all; the others do have departures.
            self.assertEqual([row["kolmogorov_max_se"] == "" for row in summary],
                             [True, False, False])

    def test_a_study_without_periodic_edges_writes_neither_column(self):
        closed = [(key.replace("periodic", "closed"), played) for key, played in STUDY]
        with tempfile.TemporaryDirectory() as temporary:
            folder = pathlib.Path(temporary)
            done = self.report(folder, "--figure-data", str(folder / "figure"), study=closed)
            self.assertEqual((done.returncode, done.stderr), (0, ""))
            summary = (folder / "figure" / "summary.csv").read_text().splitlines()[0]
            curves = (folder / "figure" / "curves.csv").read_text().splitlines()[0]
            self.assertTrue(summary.endswith(",mu2_se"))
            self.assertEqual(curves, KEY + ",step,runs,x_mean,x_sd,x_sem")

    def test_a_merge_gives_tables_without_the_laws_the_window_laws(self):
        with tempfile.TemporaryDirectory() as temporary:
            folder = pathlib.Path(temporary)
            plain = folder / "plain.csv"
            plain.write_text("speed,crystals,pause,seed,run,steps,seeded,cells,finished,"
                             "mean_area,avrami_n,avrami_k\n5,2,1,0,1,4,2,250000,1,125000,,\n")
            named = folder / "named.csv"
            named.write_text("speed,crystals,pause,nucleation,attempts,delays,seed,run,steps,"
                             "seeded,cells,finished,mean_area,avrami_n,avrami_k\n"
                             "5,2,1,saturation,7,per-crystal,0,1,4,2,250000,1,125000,,\n")
            done = subprocess.run([REPORT, "--merge", str(folder / "merged"), str(plain),
                                   str(named)], capture_output=True, text=True, check=False)
            self.assertEqual((done.returncode, done.stderr), (0, ""))
            self.assertEqual(
                (folder / "merged" / "runs.csv").read_text(),
                "speed,crystals,pause,nucleation,attempts,delays,seed,run,steps,seeded,cells,"
                "finished,mean_area,avrami_n,avrami_k\n"
                "5,2,1,continuous,1,per-direction,0,1,4,2,250000,1,125000,,\n"
                "5,2,1,saturation,7,per-crystal,0,1,4,2,250000,1,125000,,\n")

    def test_a_refusal_names_the_run_by_its_laws(self):
        twice = [(STUDY[1][0], [[2, 9, 16]])] * 2
        with tempfile.TemporaryDirectory() as temporary:
            folder = pathlib.Path(temporary)
            done = self.report(folder, "--summary", "-", study=twice)
            self.assertEqual(done.returncode, 2)
            self.assertIn("the run 1/2/1 next-step 4x4 periodic saturation 1 attempts "
                          "per-crystal seed 0 run 1 comes twice", done.stderr)


if __name__ == "__main__":
    unittest.main()
