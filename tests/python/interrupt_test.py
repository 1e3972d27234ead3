"""Ctrl+C during a long sweep or a run: KeyboardInterrupt, and the module goes on working. The
interrupt is SIGINT sent to this process by a thread of its own once the work under test has
surely begun: once the process has spent a little more processor time than before it (the
waiting interpreter spends next to none)."""

import os
import signal
import threading
import time

import pandas
import pytest

import kristall

CPU_SECONDS_BEFORE_INTERRUPT = 0.3


def interrupt_once_busy():
    start = time.process_time()

    def send():
        while time.process_time() < start + CPU_SECONDS_BEFORE_INTERRUPT:
            time.sleep(0.01)
        os.kill(os.getpid(), signal.SIGINT)

    sender = threading.Thread(target=send, daemon=True)
    sender.start()
    return sender


def test_ctrl_c_stops_a_long_sweep_and_the_module_goes_on():
    small = kristall.sweep(seed=range(0, 3), stop_after=20)
    for jobs in (1, 2):
        sender = interrupt_once_busy()
        # Days of work on this machine: only the interrupt ends it.
        with pytest.raises(KeyboardInterrupt):
            kristall.sweep(seed=range(0, 10**7), jobs=jobs)
        sender.join()
        again = kristall.sweep(seed=range(0, 3), stop_after=20)
        for table, rows in small.items():
            pandas.testing.assert_frame_equal(again[table], rows)


def test_ctrl_c_during_runs_leaves_the_field_usable():
    field = kristall.Field(speed=20, crystals=200, pause=20, record_steps=True)
    sender = interrupt_once_busy()
    with pytest.raises(KeyboardInterrupt):
        while True:
            field.run()
    sender.join()
    assert field.run_number >= 1
    # Interrupted inside a run, the run stays as it is and goes on step by step.
    while field.running:
        field.step()
    assert field.result.finished
    assert field.steps["step"].tolist() == list(range(field.result.steps + 1))
    assert field.run().finished
