"""The Python module against kristall-run, side by side: each pair of commands is timed in turns
in one process with time.perf_counter, and the figure is the ratio of their medians (the machine
is shared, so only ratios are stated). kristall-run is timed as a whole command, start-up
included, as a user calls it. Run by hand with Debian's python3 after a release build:

    /usr/bin/python3 bench/python_bench.py [build/release]
"""

import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                        os.path.join(os.path.dirname(__file__), "..", "build", "release"))
sys.path.insert(0, os.path.join(BUILD, "python"))
import kristall  # noqa: E402

KRISTALL_RUN = os.path.join(BUILD, "bin", "kristall-run")
ROUNDS = 10


def seconds(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def command(*options):
    return lambda: subprocess.run([KRISTALL_RUN, *map(str, options)], check=True,
                                  stdout=subprocess.DEVNULL)


def compare(title, run_command, module):
    """Times the command and the module's work in turns; prints both medians and the ratio.

    The turns swap which goes first every round, so that neither always follows the other."""
    command_times, module_times = [], []
    run_command()
    module()
    for round_number in range(ROUNDS):
        if round_number % 2 == 0:
            command_times.append(seconds(run_command))
            module_times.append(seconds(module))
        else:
            module_times.append(seconds(module))
            command_times.append(seconds(run_command))
    by_command = statistics.median(command_times)
    by_module = statistics.median(module_times)
    print(f"{title:58} kristall-run {1000 * by_command:7.0f} ms   module "
          f"{1000 * by_module:7.0f} ms   module / kristall-run {by_module / by_command:5.3f}")


def on_one_processor(work):
    """work, with this process and the commands it starts held to one processor. The processors
    of the development machine (a virtual machine) differ in speed by up to a fifth, and a
    command started from here may land on the other one; a comparison of one thread against one
    thread runs both on the same."""
    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {min(allowed)})
    try:
        work()
    finally:
        os.sched_setaffinity(0, allowed)


def twenty_runs():
    field = kristall.Field()
    for _ in range(20):
        field.run()


def interrupt_latency(work, rounds=5):
    """The time from SIGINT to KeyboardInterrupt in work (which only an interrupt ends), the
    largest of rounds."""
    latencies = []
    for _ in range(rounds):
        sent = []

        def send():
            time.sleep(0.5)
            sent.append(time.perf_counter())
            os.kill(os.getpid(), signal.SIGINT)

        sender = threading.Thread(target=send)
        sender.start()
        try:
            work()
        except KeyboardInterrupt:
            latencies.append(time.perf_counter() - sent[0])
        sender.join()
    return max(latencies)


def endless_runs():
    field = kristall.Field(speed=20, crystals=1)
    while True:
        field.run()


def main():
    with tempfile.TemporaryDirectory() as folder:
        def table_options():
            options = []
            for table in kristall.TABLE_NAMES:
                options += [f"--{table}-csv", os.path.join(folder, f"{table}.csv")]
            return options

        on_one_processor(lambda: compare("20 default runs: --runs 20 / Field.run() x 20",
                                         command("--runs", 20), twenty_runs))
        compare("40 default fields, the four tables",
                command("--seed", "0..39", *table_options()),
                lambda: kristall.sweep(seed=range(40)))
        compare("100 fields (speeds 1..20 x 5 seeds), the four tables",
                command("--speed", "1..20", "--seed", "0..4", *table_options()),
                lambda: kristall.sweep(speed=range(1, 21), seed=range(5)))
        compare("100 fields, the runs table alone",
                command("--speed", "1..20", "--seed", "0..4", "--runs-csv",
                        os.path.join(folder, "runs.csv")),
                lambda: kristall.sweep(speed=range(1, 21), seed=range(5), tables=["runs"]))
    print(f"Ctrl+C during a sweep: KeyboardInterrupt after at most "
          f"{1000 * interrupt_latency(lambda: kristall.sweep(seed=range(10**7))):.1f} ms")
    print(f"Ctrl+C during Field.run(): KeyboardInterrupt after at most "
          f"{1000 * interrupt_latency(endless_runs):.1f} ms")


if __name__ == "__main__":
    main()
