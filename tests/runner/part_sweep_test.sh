#!/bin/bash
# kristall-run --part K/N: field i of a sweep (numbered 0, 1, 2, ... in field order) belongs to
# part (i mod N) + 1. For each sweep below, part K's run lines, tables and per-field pictures
# are exactly the whole sweep's for part K's fields, byte for byte and in the same order (the
# pictures but for the command line they record), so the N parts together give the whole. Bad
# values are refused before anything is written.
# Usage: part_sweep_test.sh PATH_TO_KRISTALL_RUN
set -euo pipefail

KRISTALL_RUN=$1
PNG_WITHOUT_COMMAND=$(dirname "$(realpath "$0")")/../support/png_without_command.py
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

TABLES=(runs.csv steps.csv crystals.csv boundaries.csv)
# Short runs keep the sweeps quick; several runs per field show that a field's runs stay together.
RUN_OPTIONS=(--stop-after 40 --runs 2)

failures=0
fail() {
    echo "part_sweep_test: $*" >&2
    failures=$((failures + 1))
}

# Plays options $3... into the folder $1 (created), with --jobs $2.
play() {
    local out=$1 jobs=$2
    shift 2
    mkdir -p "$out"
    "$KRISTALL_RUN" "$@" "${RUN_OPTIONS[@]}" --jobs "$jobs" --png "$out/field.png" \
        --labels "$out/labels.png" --runs-csv "$out/runs.csv" --steps-csv "$out/steps.csv" \
        --crystals-csv "$out/crystals.csv" --boundaries-csv "$out/boundaries.csv" \
        >"$out/lines.txt"
}

# The rows of a table (header kept) or the lines whose field belongs to part $1 of $2, the fields
# numbered 0, 1, 2, ... in the order they appear in the runs table $4, where every field has rows
# (a field's pairs of touching crystals may be none). A table's field is its columns up to the
# seed's, a run line's field is what comes before " run ".
share() {
    local number=$1 count=$2 kind=$3 runs=$4
    awk -v number="$number" -v count="$count" -v kind="$kind" '
        function fieldKey(line,    cell, c, key) {
            split(line, cell, ",")
            key = cell[1]
            for (c = 2; c <= seed; c++) key = key "," cell[c]
            return key
        }
        FILENAME == ARGV[1] && FNR == 1 {
            columns = split($0, name, ",")
            for (c = 1; c <= columns; c++) if (name[c] == "seed") seed = c
            next
        }
        FILENAME == ARGV[1] {
            key = fieldKey($0)
            if (!(key in field)) field[key] = fields++
            next
        }
        kind == "table" && FNR == 1 { print; next }
        {
            if (kind == "table") {
                key = fieldKey($0)
            } else {
                key = substr($0, 1, index($0, " run ") - 1)
                if (!(key in line)) line[key] = lines++
            }
            index_ = kind == "table" ? field[key] : line[key]
            if (index_ % count == number - 1) print
        }' "$runs" -
}

# Each case: its reason, the number of parts, and the sweep's options.
SPLIT_CASES=(
    "a speed range over three parts|3|--speed 3..6"
    "a crystals range over two parts|2|--crystals 5..9"
    "a pause range over four parts|4|--pause 1..6"
    "a seed range over three parts, not a multiple of three|3|--seed 1..7"
    "every option a range over five parts|5|--speed 3..4 --crystals 5..6 --pause 1..2 --seed 1..2"
    "fewer fields than parts: three parts without fields|5|--seed 11..12"
    "one part is the whole sweep|1|--speed 3..4 --seed 1..2"
    "both update rules over three parts|3|--update next-step,in-place --seed 1..3"
)

case_number=0
for row in "${SPLIT_CASES[@]}"; do
    IFS='|' read -r reason count options <<<"$row"
    read -ra sweep <<<"$options"
    case_number=$((case_number + 1))
    dir=$WORK/split-$case_number
    play "$dir/whole" 1 "${sweep[@]}"
    for ((k = 1; k <= count; k++)); do
        play "$dir/part-$k" 2 "${sweep[@]}" --part "$k/$count" ||
            fail "$reason: --part $k/$count failed"
    done

    fields=$(cut -d' ' -f1-3 "$dir/whole/lines.txt" | uniq | wc -l)
    ((fields >= 2)) || fail "$reason: the whole sweep has only $fields fields"
    for ((k = 1; k <= count; k++)); do
        part=$dir/part-$k
        share "$k" "$count" lines "$dir/whole/runs.csv" <"$dir/whole/lines.txt" \
            >"$part/expected-lines.txt"
        cmp -s "$part/expected-lines.txt" "$part/lines.txt" ||
            fail "$reason: part $k/$count's run lines are not its share of the whole's"
        for table in "${TABLES[@]}"; do
            share "$k" "$count" table "$dir/whole/runs.csv" <"$dir/whole/$table" \
                >"$part/expected-$table"
            cmp -s "$part/expected-$table" "$part/$table" ||
                fail "$reason: part $k/$count's $table is not its share of the whole's"
        done
    done

    # Every picture of the whole sweep comes from exactly one part, the same bytes but for the
    # command line each records.
    (cd "$dir/whole" && ls -- *.png) | LC_ALL=C sort >"$dir/pictures-of-whole.txt"
    for part in "$dir"/part-*/; do (cd "$part" && ls -- *.png 2>/dev/null) || true; done |
        LC_ALL=C sort >"$dir/pictures-of-parts.txt"
    cmp -s "$dir/pictures-of-whole.txt" "$dir/pictures-of-parts.txt" ||
        fail "$reason: the parts' pictures are not the whole's, each once"
    for part in "$dir"/part-*/; do
        for picture in "$part"*.png; do
            [[ -e $picture ]] || continue
            cmp -s <("$PNG_WITHOUT_COMMAND" "$picture") \
                <("$PNG_WITHOUT_COMMAND" "$dir/whole/${picture##*/}") ||
                fail "$reason: ${picture#"$dir"/} differs from the whole sweep's"
        done
    done
done

# A part without fields still writes every table's header and prints no run line.
mkdir -p "$WORK/empty"
"$KRISTALL_RUN" --seed 1..2 --part 1000000/1000000 --runs-csv "$WORK/empty/runs.csv" \
    >"$WORK/empty/lines.txt" || fail "the last of the most parts was refused"
[[ ! -s $WORK/empty/lines.txt ]] || fail "a part without fields printed run lines"
[[ $(cat "$WORK/empty/runs.csv") == "$(head -n 1 "$WORK/split-1/whole/runs.csv")" ]] ||
    fail "a part without fields did not write the header alone"

# Each refused value: its reason and the value. Missing values are refused as every option's are.
ACCEPTS='--part accepts K/N, whole numbers with 1 <= K <= N <= 1000000 (the K-th of N parts)'
REFUSED_CASES=(
    "no part 0|0/3"
    "a part beyond the count|4/3"
    "no parts at all|1/0"
    "a part that is no number|x/3"
    "three numbers|1/3/4"
    "an empty value|"
    "a leading space| 1/3"
    "a trailing space|1/3 "
    "a sign|+1/3"
    "more parts than the most|1/1000001"
    "only one number|3"
)
for row in "${REFUSED_CASES[@]}"; do
    reason=${row%%|*}
    value=${row#*|}
    status=0
    "$KRISTALL_RUN" --part "$value" --seed 1..2 --runs-csv "$WORK/refused.csv" \
        >"$WORK/stdout" 2>"$WORK/stderr" || status=$?
    [[ $status -eq 2 ]] || fail "$reason: exit status $status, not 2"
    [[ $(cat "$WORK/stderr") == "kristall-run: $ACCEPTS, not \"$value\"; see --help" ]] ||
        fail "$reason: stderr was: $(cat "$WORK/stderr")"
    [[ ! -s $WORK/stdout && ! -e $WORK/refused.csv ]] || fail "$reason: something was written"
done
status=0
"$KRISTALL_RUN" --seed 1..2 --part >"$WORK/stdout" 2>"$WORK/stderr" || status=$?
[[ $status -eq 2 && $(cat "$WORK/stderr") == "kristall-run: $ACCEPTS, and none was given; see --help" ]] ||
    fail "a missing value: exit status $status, stderr: $(cat "$WORK/stderr")"

if ((failures > 0)); then
    echo "part_sweep_test: $failures checks failed" >&2
    exit 1
fi
echo "part_sweep_test: every part is its share of the whole sweep, and every bad value is refused"
