#!/usr/bin/env bash
# kristall-report against DuckDB and pandas on the same tables: reading a runs and a steps table
# and computing each setting's summary and mean curves (and kristall-plot drawing them), timed
# side by side with hyperfine (a ratio measured in one run on one machine) and with the peak memory of each from GNU time; once
# with plain tables and once with the same tables stored as zstd.
# Run by hand after a release build:
#   bench/report_bench.sh [SEEDS] [build/release/bin]
# SEEDS (default 250) seeds of the 20 speeds are played first: 5000 fields, about 80 MB of
# steps table. Needs Debian's python3-pandas, hyperfine and time (scripts/common.sh) and the
# machine's Node.js with npm; DuckDB's Node.js package (@duckdb/node-api) is installed by this
# script into a folder of its own the first time: the project's build and tests do not need it.
set -euo pipefail

SEEDS="${1:-250}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BIN="${2:-$HERE/../build/release/bin}"
DUCKDB_VERSION="1.5.6-r.1"
DUCKDB_HOME="${XDG_CACHE_HOME:-$HOME/.cache}/kristall-bench/duckdb-$DUCKDB_VERSION"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

if [[ ! -d $DUCKDB_HOME/node_modules/@duckdb/node-api ]]; then
    echo "== installing @duckdb/node-api@$DUCKDB_VERSION into $DUCKDB_HOME"
    mkdir -p "$DUCKDB_HOME"
    npm install --prefix "$DUCKDB_HOME" --no-audit --no-fund --silent \
        "@duckdb/node-api@$DUCKDB_VERSION"
fi
# Node.js finds the package beside the script it runs.
cp "$HERE/report_duckdb.mjs" "$DUCKDB_HOME/"

echo "== playing --speed 1..20 --seed 0..$((SEEDS - 1)) for the tables, plain and as zstd"
"$BIN/kristall-run" --speed 1..20 --seed "0..$((SEEDS - 1))" \
    --runs-csv "$OUT/runs.csv" --steps-csv "$OUT/steps.csv" >/dev/null
"$BIN/kristall-run" --speed 1..20 --seed "0..$((SEEDS - 1))" \
    --runs-csv "$OUT/runs.csv.zst" --steps-csv "$OUT/steps.csv.zst" >/dev/null
echo "steps table: $(wc -l <"$OUT/steps.csv") lines, $(du -h "$OUT/steps.csv" | cut -f1)" \
    "plain, $(du -h "$OUT/steps.csv.zst" | cut -f1) as zstd"

# The largest peak of three runs each, in kB.
peak() {
    local most=0 kilobytes
    for _ in 1 2 3; do
        # shellcheck disable=SC2086 # the command is a list of words
        kilobytes=$(/usr/bin/time -f "%M" $1 2>&1 >/dev/null | tail -n 1)
        ((kilobytes > most)) && most=$kilobytes
    done
    echo "$most"
}
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

for stored in plain zstd; do
    ending=""
    [[ $stored == zstd ]] && ending=".zst"
    runs="$OUT/runs.csv$ending"
    steps="$OUT/steps.csv$ending"
    REPORT="$BIN/kristall-report --summary $OUT/summary.csv --figure-data $OUT/figure $runs $steps"
    PLOT="$BIN/kristall-plot -o $OUT/figure.pdf $runs $steps"
    SUMMARY_ONLY="$BIN/kristall-report --summary $OUT/summary.csv $runs $steps"
    DUCKDB="node $DUCKDB_HOME/report_duckdb.mjs $runs $steps"
    PANDAS="/usr/bin/python3 $HERE/report_pandas.py $steps $runs"

    echo "== $stored tables: time of the report with its figure data, the report without," \
        "kristall-plot's PDF, DuckDB, pandas"
    hyperfine --shell=none --warmup 1 --min-runs 5 --style basic --export-json "$OUT/$stored.json" \
        "$REPORT" "$SUMMARY_ONLY" "$PLOT" "$DUCKDB" "$PANDAS" | grep -E "±|faster|slower|^ +[0-9.]+ ±"
    mean() { /usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][$1]['mean'])" "$OUT/$stored.json"; }
    echo "kristall-report with its figure data / DuckDB: $(ratio "$(mean 0)" "$(mean 3)") of the time"
    echo "kristall-report --summary / DuckDB: $(ratio "$(mean 1)" "$(mean 3)") of the time"
    echo "kristall-plot - kristall-report --summary: $(awk "BEGIN { printf \"%.2f\", $(mean 2) - $(mean 1) }") s of drawing"

    echo "== $stored tables: peak resident memory"
    report_peak=$(peak "$REPORT")
    duckdb_peak=$(peak "$DUCKDB")
    pandas_peak=$(peak "$PANDAS")
    echo "kristall-report: $((report_peak / 1024)) MB, DuckDB: $((duckdb_peak / 1024)) MB," \
        "pandas: $((pandas_peak / 1024)) MB; kristall-report / DuckDB =" \
        "$(ratio "$report_peak" "$duckdb_peak"), pandas / kristall-report =" \
        "$(ratio "$pandas_peak" "$report_peak")"
done
