#!/usr/bin/env bash
# Large fields: the time and the peak memory (GNU time's maximum resident set size) of one
# kristall-run field of each size, periodic, with a 32-bit label image and all four tables, and
# the peak per cell. Run by hand after a release build:
#   bench/large_fields.sh [build/release/bin/kristall-run] [SIDE...]
set -euo pipefail

BUILD="$(dirname "${BASH_SOURCE[0]}")/../build/release"
RUNNER="${1:-$BUILD/bin/kristall-run}"
shift || true
SIDES=("${@:-4096 8192 16384}")
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

# Crystals in the proportion of the window's initial setting, 100 per 250,000 cells.
for side in ${SIDES[@]}; do
    crystals=$((100 * side * side / 250000))
    /usr/bin/time -f "%e %M" -o "$OUT/time" "$RUNNER" --size "$side" --edges periodic \
        --crystals "$crystals" --jobs 1 --labels "$OUT/labels.tif" \
        --runs-csv "$OUT/runs.csv" --steps-csv "$OUT/steps.csv" \
        --crystals-csv "$OUT/crystals.csv" --boundaries-csv "$OUT/boundaries.csv" >"$OUT/lines"
    read -r seconds kilobytes <"$OUT/time"
    awk -v side="$side" -v crystals="$crystals" -v s="$seconds" -v kb="$kilobytes" \
        -v line="$(cat "$OUT/lines")" 'BEGIN {
            cells = side * side
            printf "%5d x %-5d crystals %-8d %8.1f s  peak %7.0f MB  %5.2f bytes per cell  (%s)\n",
                side, side, crystals, s, kb / 1024, kb * 1024 / cells, line
        }'
done
