#!/bin/bash
# A sweep played as one command and the same sweep split with --part K/4 into four GNU parallel
# jobs give the same tables and run lines once the parts are merged: every field depends only on
# its own settings and seed, never on which process or job played it.
# Usage: split_sweep_test.sh PATH_TO_KRISTALL_RUN
set -euo pipefail

KRISTALL_RUN=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export KRISTALL_RUN WORK

# Plays the sweep, with the further options $2..., into the folder $WORK/$1.
play() {
    local out=$WORK/$1
    shift
    mkdir -p "$out"
    "$KRISTALL_RUN" --speed 9..10 --pause 1..2 --stop-after 150 --seed 0..3 "$@" \
        --runs-csv "$out/runs.csv" --steps-csv "$out/steps.csv" \
        --crystals-csv "$out/crystals.csv" --boundaries-csv "$out/boundaries.csv" \
        >"$out/lines.txt"
}
export -f play

play whole
parallel --will-cite --halt now,fail=1 -j4 play 'part-{}' --part '{}/4' ::: 1 2 3 4

# The columns that name a row: the field, the run, and for the longer tables the step, the
# crystal, or the crystal and its neighbour.
declare -A KEYS=(
    [runs.csv]="-k1,1n -k2,2n -k3,3n -k4,4n -k5,5n"
    [steps.csv]="-k1,1n -k2,2n -k3,3n -k4,4n -k5,5n -k6,6n"
    [crystals.csv]="-k1,1n -k2,2n -k3,3n -k4,4n -k5,5n -k6,6n"
    [boundaries.csv]="-k1,1n -k2,2n -k3,3n -k4,4n -k5,5n -k6,6n -k7,7n"
)

fail() {
    echo "split_sweep_test: $*" >&2
    exit 1
}

for table in runs.csv steps.csv crystals.csv boundaries.csv; do
    # shellcheck disable=SC2086 # KEYS holds several sort options
    sortRows() { LC_ALL=C sort -t, ${KEYS[$table]}; }
    header=$(head -n 1 "$WORK/whole/$table")
    for part in "$WORK"/part-*; do
        [[ $(head -n 1 "$part/$table") == "$header" ]] || fail "$part/$table has another header"
    done
    {
        echo "$header"
        for part in "$WORK"/part-*; do tail -n +2 "$part/$table"; done | sortRows
    } >"$WORK/merged-$table"
    {
        echo "$header"
        tail -n +2 "$WORK/whole/$table" | sortRows
    } >"$WORK/sorted-$table"
    rows=$(($(wc -l <"$WORK/sorted-$table") - 1))
    ((rows >= 16)) || fail "$table has only $rows rows"
    cmp "$WORK/merged-$table" "$WORK/sorted-$table" || fail "merged $table differs"
done

cat "$WORK"/part-*/lines.txt | LC_ALL=C sort >"$WORK/merged-lines.txt"
LC_ALL=C sort "$WORK/whole/lines.txt" >"$WORK/sorted-lines.txt"
[[ $(wc -l <"$WORK/sorted-lines.txt") -eq 16 ]] || fail "the sweep printed no line per field"
cmp "$WORK/merged-lines.txt" "$WORK/sorted-lines.txt" || fail "merged run lines differ"
echo "split_sweep_test: tables and run lines of four parts equal the whole sweep's"
