#!/usr/bin/env bash
# Times kristall-run's command lines side by side with hyperfine: every figure is a ratio of two
# commands measured in the same run on the same machine. Run by hand after a release build:
#   bench/runner_bench.sh [build/release/bin/kristall-run]
set -euo pipefail

BUILD="$(dirname "${BASH_SOURCE[0]}")/../build/release"
RUNNER="${1:-$BUILD/bin/kristall-run}"
REFERENCE="$BUILD/bench/kristall_reference_command"
ONE_LINE="$BUILD/bench/kristall_one_line"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

compare() {
    local title="$1"
    shift
    echo "== $title"
    hyperfine --shell=none --warmup 1 --min-runs 5 --style basic "$@" | grep -E "±|faster|slower|^ +[0-9.]+ ±"
}

# Start-up: the shortest run against a program that only prints a line.
compare "start-up: --stop-after 1 against a one-line C++ program" \
    "$ONE_LINE" \
    "$RUNNER --stop-after 1"

# Whole commands against the literal reference, start-up included.
compare "default settings x 20 runs" "$REFERENCE 10 100 1 20" "$RUNNER --runs 20"
compare "20/200/20 x 5 runs" "$REFERENCE 20 200 20 5" "$RUNNER --speed 20 --crystals 200 --pause 20 --runs 5"
compare "1/1/1 x 20 runs" "$REFERENCE 1 1 1 20" "$RUNNER --speed 1 --crystals 1 --pause 1 --runs 20"
compare "20/1/1 x 3 runs" "$REFERENCE 20 1 1 3" "$RUNNER --speed 20 --crystals 1 --pause 1 --runs 3"

# Threads: a sweep of 40 default fields on one and on two threads.
compare "40 default fields, --jobs 1 against --jobs 2" \
    "$RUNNER --seed 0..39 --jobs 1" \
    "$RUNNER --seed 0..39 --jobs 2"

# Tables: 20 default runs with and without each table.
compare "tables on 20 default runs" \
    "$RUNNER --runs 20 --jobs 1" \
    "$RUNNER --runs 20 --jobs 1 --runs-csv $OUT/runs.csv --crystals-csv $OUT/crystals.csv" \
    "$RUNNER --runs 20 --jobs 1 --steps-csv $OUT/steps.csv"

# Movies: 20 default runs with a GIF of every step and of every tenth step.
compare "movies on 20 default runs" \
    "$RUNNER --runs 20 --jobs 1" \
    "$RUNNER --runs 20 --jobs 1 --gif $OUT/every1.gif" \
    "$RUNNER --runs 20 --jobs 1 --gif $OUT/every10.gif --every 10"
