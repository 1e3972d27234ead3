#!/usr/bin/env bash
# kristall-report against pandas on the same tables: reading a steps and a runs table and
# computing each setting's mean curves and the summary, timed side by side with hyperfine (a
# ratio measured in one run on one machine) and with the peak memory of each from GNU time.
# Run by hand after a release build:
#   bench/report_bench.sh [SEEDS] [build/release/bin]
# SEEDS (default 250) seeds of the 20 speeds are played first: 5000 fields, about 80 MB of
# steps table. Needs Debian's python3-pandas, hyperfine and time (scripts/common.sh).
set -euo pipefail

SEEDS="${1:-250}"
BIN="${2:-$(dirname "${BASH_SOURCE[0]}")/../build/release/bin}"
PANDAS_SCRIPT="$(dirname "${BASH_SOURCE[0]}")/report_pandas.py"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

echo "== playing --speed 1..20 --seed 0..$((SEEDS - 1)) for the tables"
"$BIN/kristall-run" --speed 1..20 --seed "0..$((SEEDS - 1))" \
    --runs-csv "$OUT/runs.csv" --steps-csv "$OUT/steps.csv" >/dev/null
echo "steps table: $(wc -l <"$OUT/steps.csv") lines, $(du -h "$OUT/steps.csv" | cut -f1)"

REPORT="$BIN/kristall-report --summary $OUT/summary.csv --plot $OUT/plot.svg $OUT/runs.csv $OUT/steps.csv"
SUMMARY_ONLY="$BIN/kristall-report --summary $OUT/summary.csv $OUT/runs.csv $OUT/steps.csv"
PANDAS="/usr/bin/python3 $PANDAS_SCRIPT $OUT/steps.csv $OUT/runs.csv"

echo "== time: the report with its figure, the report without, pandas"
hyperfine --shell=none --warmup 1 --min-runs 5 --style basic \
    "$REPORT" "$SUMMARY_ONLY" "$PANDAS" | grep -E "±|faster|slower|^ +[0-9.]+ ±"

# The largest peak of three runs each.
peak() {
    local most=0 kilobytes
    for _ in 1 2 3; do
        # shellcheck disable=SC2086 # the command is a list of words
        kilobytes=$(/usr/bin/time -f "%M" $1 2>&1 >/dev/null | tail -n 1)
        ((kilobytes > most)) && most=$kilobytes
    done
    echo "$most"
}
echo "== peak resident memory"
report_peak=$(peak "$REPORT")
pandas_peak=$(peak "$PANDAS")
echo "kristall-report: $((report_peak / 1024)) MB, pandas: $((pandas_peak / 1024)) MB," \
    "pandas / kristall-report = $(awk "BEGIN { printf \"%.1f\", $pandas_peak / $report_peak }")"
