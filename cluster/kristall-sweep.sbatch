#!/bin/bash
# One part of a kristall-run sweep as one task of a Slurm array job. Submit it as
#
#   sbatch --array=1-N kristall-sweep.sbatch OUTDIR [kristall-run options]
#
# Task K of the N tasks plays `kristall-run --part K/N` of the sweep that the options describe,
# on as many threads as the task has processors (ask for more with sbatch's --cpus-per-task),
# and writes OUTDIR/runs-K.csv, OUTDIR/steps-K.csv, OUTDIR/crystals-K.csv,
# OUTDIR/boundaries-K.csv and its run lines, OUTDIR/lines-K.txt. After the array,
#
#   kristall-report --merge OUTDIR/merged OUTDIR/*.csv
#
# gives the whole sweep's tables. kristall-run is found on the PATH that sbatch passes on. A task
# fails, with kristall-run's exit status, when kristall-run fails; a refusal of this script's
# own exits with status 2.
#SBATCH --job-name=kristall-sweep

set -euo pipefail

readonly PROGRAM=kristall-sweep.sbatch
readonly USAGE="sbatch --array=1-N $PROGRAM OUTDIR [kristall-run options]"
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
part=$SLURM_ARRAY_TASK_ID
parts=${SLURM_ARRAY_TASK_COUNT:-}
if [[ ${SLURM_ARRAY_TASK_MIN:-} != 1 || ${SLURM_ARRAY_TASK_MAX:-} != "$parts" ]]; then
    refuse "the array's tasks must be 1 to N, every one, as --array=1-N gives them; this array" \
        "has ${parts:-?} tasks from ${SLURM_ARRAY_TASK_MIN:-?} to ${SLURM_ARRAY_TASK_MAX:-?}"
fi
if (($# < 1)) || [[ -z $1 || $1 == -* ]]; then
    refuse "the first argument is the folder for the tables and lines; submit it as $USAGE"
fi
outdir=$1
shift
for argument in "$@"; do
    case $argument in
    --part | --part=* | --jobs | --jobs=*)
        refuse "${argument%%=*} is given by $PROGRAM: --part K/N from the array," \
            "--jobs from the task's processors (ask for more with sbatch --cpus-per-task)"
        ;;
    --runs-csv | --runs-csv=* | --steps-csv | --steps-csv=* | --crystals-csv | --crystals-csv=* | \
        --boundaries-csv | --boundaries-csv=*)
        refuse "${argument%%=*} is given by $PROGRAM: the tables go to OUTDIR"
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
    >"$lines.partial" || status=$?
if ((status != 0)); then
    rm -f -- "$lines.partial"
    exit "$status"
fi
mv -f -- "$lines.partial" "$lines"
