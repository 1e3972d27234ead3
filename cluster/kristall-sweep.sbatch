#!/bin/bash
# One part of a kristall-run sweep as one task of a Slurm array job. Submit it as
#
#   sbatch --array=1-N kristall-sweep.sbatch --parts N OUTDIR [kristall-run options]
#
# N, the number of parts the sweep is split into, is the script's own setting: task K plays
# `kristall-run --part K/N` of the sweep that the options describe, whatever tasks the array
# holds. So a part that failed is played again alone by the same command with its number,
#
#   sbatch --array=3 kristall-sweep.sbatch --parts N OUTDIR [the same options]
#
# and any subset of 1..N (--array=2,5-7) plays those parts; a task number outside 1..N is
# refused. Each task runs on as many threads as it has processors (ask for more with sbatch's
# --cpus-per-task) and writes OUTDIR/runs-K.csv, OUTDIR/steps-K.csv, OUTDIR/crystals-K.csv,
# OUTDIR/boundaries-K.csv, its run lines, OUTDIR/lines-K.txt, and its manifest,
# OUTDIR/manifest-K.json (kristall-run --manifest: the command, the plan's identity, the part and
# every file's SHA-256). Once every part has succeeded,
#
#   kristall-report --merge OUTDIR/merged OUTDIR/*.csv OUTDIR/manifest-*.json
#
# gives the whole sweep's tables, checked against the manifests: a part missing or failed, a
# table changed since, or parts of another sweep left in OUTDIR are refused, each named (see
# docs/provenance.md). kristall-run is found on the PATH that sbatch passes on. A task fails,
# with kristall-run's exit status, when kristall-run fails; a refusal of this script's own exits
# with status 2.
#SBATCH --job-name=kristall-sweep

set -euo pipefail

readonly PROGRAM=kristall-sweep.sbatch
readonly USAGE="sbatch --array=1-N $PROGRAM --parts N OUTDIR [kristall-run options]"
readonly EXIT_USAGE=2
readonly EXIT_NOT_FOUND=127
# kristall-run plays on at most this many threads.
readonly MAX_JOBS=256

refuse() {
    echo "$PROGRAM: $*" >&2
    exit "$EXIT_USAGE"
}

is_whole_number() {
    [[ $1 =~ ^[0-9]+$ ]]
}

# The processors this task may use: what it asked for per task; else what Slurm gave the job on
# this node, no more than the processors the task is allowed to run on.
task_processors() {
    local processors
    processors=$(nproc)
    if is_whole_number "${SLURM_CPUS_PER_TASK:-}"; then
        processors=$SLURM_CPUS_PER_TASK
    elif is_whole_number "${SLURM_CPUS_ON_NODE:-}" && ((SLURM_CPUS_ON_NODE < processors)); then
        processors=$SLURM_CPUS_ON_NODE
    fi
    ((processors >= 1)) || processors=1
    echo $((processors < MAX_JOBS ? processors : MAX_JOBS))
}

if [[ -z ${SLURM_ARRAY_TASK_ID:-} ]]; then
    refuse "not in a Slurm array job; submit it as $USAGE"
fi
parts=
case ${1:-} in
--parts)
    (($# >= 2)) || refuse "--parts needs the number of parts N; submit it as $USAGE"
    parts=$2
    shift 2
    ;;
--parts=*)
    parts=${1#--parts=}
    shift
    ;;
*)
    refuse "the number of parts is not given; submit it as $USAGE"
    ;;
esac
# As kristall-run's --part takes it: a whole number from 1, without leading zeros.
if ! [[ $parts =~ ^[1-9][0-9]*$ ]] || ((${#parts} > 18)); then
    refuse "--parts accepts a whole number N of 1 or more, not \"$parts\""
fi
part=$SLURM_ARRAY_TASK_ID
if ! [[ $part =~ ^[1-9][0-9]*$ ]] || ((${#part} > 18 || part > parts)); then
    refuse "task $part is not one of the parts 1 to $parts; submit a subset of --array=1-$parts"
fi
if (($# < 1)) || [[ -z $1 || $1 == -* ]]; then
    refuse "after --parts N comes the folder for the tables and lines; submit it as $USAGE"
fi
outdir=$1
shift
for argument in "$@"; do
    case $argument in
    --part | --part=* | --jobs | --jobs=*)
        refuse "${argument%%=*} is given by $PROGRAM: --part K/N from the task and --parts," \
            "--jobs from the task's processors (ask for more with sbatch --cpus-per-task)"
        ;;
    --runs-csv | --runs-csv=* | --steps-csv | --steps-csv=* | --crystals-csv | --crystals-csv=* | \
        --boundaries-csv | --boundaries-csv=* | --manifest | --manifest=*)
        refuse "${argument%%=*} is given by $PROGRAM: the tables and the manifest go to OUTDIR"
        ;;
    esac
done
if ! command -v kristall-run >/dev/null; then
    echo "$PROGRAM: kristall-run is not on the PATH ($PATH)" >&2
    exit "$EXIT_NOT_FOUND"
fi

mkdir -p -- "$outdir"
lines=$outdir/lines-$part.txt
# The run lines reach their file only complete, as kristall-run's own files do.
status=0
kristall-run "$@" --part "$part/$parts" --jobs "$(task_processors)" \
    --runs-csv "$outdir/runs-$part.csv" --steps-csv "$outdir/steps-$part.csv" \
    --crystals-csv "$outdir/crystals-$part.csv" --boundaries-csv "$outdir/boundaries-$part.csv" \
    --manifest "$outdir/manifest-$part.json" >"$lines.partial" || status=$?
if ((status != 0)); then
    rm -f -- "$lines.partial"
    exit "$status"
fi
mv -f -- "$lines.partial" "$lines"
