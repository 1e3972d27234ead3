#!/bin/bash
# cluster/kristall-sweep.sbatch on a real one-node Slurm cluster that this test brings up itself:
# munged, slurmctld and slurmd with every file of theirs in a temporary folder, stopped by process
# id at the end, also on failure. A sweep submitted as an array of three tasks (--parts 3) whose
# third task fails leaves a checked merge refused for the missing part; that part resubmitted
# alone (--array=3) completes it, and kristall-report's merge of the parts' tables, checked
# against their manifests, equals one kristall-run command's tables byte for byte, as the parts'
# run lines and pictures (but for the command line they record) equal its own. Parts of two
# sweeps left in one folder are refused by the checked merge, naming the other plan's tables. A
# task whose kristall-run fails, a job that is no array, and tasks outside 1..N or without
# --parts fail with status 2 and say why; outside Slurm the script refuses too. Without root or
# the packages, the test says so and is skipped.
# Usage: slurm_array_test.sh KRISTALL_RUN JOB_SCRIPT [KRISTALL_REPORT]
set -euo pipefail

readonly NAME=slurm_array_test
readonly EXIT_SKIP=77
readonly EXIT_USAGE=2
# Generous bounds on every wait; the polls end as soon as the awaited thing is there.
readonly POLL_SECONDS=0.2
readonly DAEMON_TIMEOUT=120
readonly JOBS_TIMEOUT=600
readonly STOP_TIMEOUT=60
# States in which a job or array task has ended for good.
readonly FINAL_STATES='^(COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL|OUT_OF_MEMORY|BOOT_FAIL|'\
'DEADLINE|PREEMPTED)$'

KRISTALL_RUN=$(realpath "$1")
JOB_SCRIPT=$(realpath "$2")
KRISTALL_REPORT=${3:-}

skip() {
    echo "$NAME: skipped: $*"
    exit "$EXIT_SKIP"
}

# The daemons live where Debian puts them, which a user's PATH may lack.
PATH=$PATH:/usr/sbin:/sbin
if [[ $(id -u) -ne 0 ]]; then
    skip "bringing up a Slurm cluster needs root (munged runs as the munge user, slurmd as root)"
fi
for command in munged mungekey munge unmunge slurmctld slurmd sbatch scontrol scancel sinfo \
    setpriv; do
    command -v "$command" >/dev/null ||
        skip "$command is missing (scripts/common.sh installs munge, slurmctld, slurmd and" \
            "slurm-client)"
done
id munge >/dev/null 2>&1 || skip "there is no munge user (the munge package makes it)"
if [[ -z $KRISTALL_REPORT || ! -x $KRISTALL_REPORT ]]; then
    skip "no kristall-report to merge the parts with (configure with -DKRISTALL_REPORT_PATH=...)"
fi

# Nothing of a Slurm job around this test reaches the cluster it makes.
while read -r variable; do
    unset "$variable"
done < <(compgen -e | grep -E '^(SLURM|SBATCH|SQUEUE|SINFO|SCONTROL)_' || true)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kristall-slurm.XXXXXX")
# munged, which runs as the munge user, must reach its own folder inside, and every client its
# socket there.
chmod 755 "$WORK"
MUNGE=$WORK/munge
PARTITION=kristall
export SLURM_CONF=$WORK/etc/slurm.conf
mkdir -p "$MUNGE" "$WORK/etc" "$WORK/state" "$WORK/spool" "$WORK/run" "$WORK/log" \
    "$WORK/job-logs" "$WORK/jobs" "$WORK/whole"
chown munge:munge "$MUNGE"
chmod 711 "$MUNGE"

munged_pid=
slurmctld_pid=
slurmd_pid=
submitted=()

show_logs() {
    local log
    for log in "$WORK"/log/* "$WORK"/job-logs/*; do
        [[ -s $log ]] || continue
        echo "--- $log (last lines)" >&2
        tail -n 20 "$log" >&2
    done
}

fail() {
    echo "$NAME: $*" >&2
    show_logs
    exit 1
}

running() {
    [[ -n $1 ]] && kill -0 "$1" 2>/dev/null
}

node_idle() {
    [[ $(sinfo --noheader --format=%T 2>/dev/null) == idle ]]
}

# Polls "$@" until it succeeds; fails naming what it waited for after $2 seconds, or at once
# when a daemon has stopped.
wait_until() {
    local what=$1 timeout=$2
    shift 2
    local deadline=$((SECONDS + timeout)) pid
    until "$@"; do
        for pid in "$munged_pid" "$slurmctld_pid" "$slurmd_pid"; do
            [[ -z $pid ]] || running "$pid" || fail "a daemon stopped while waiting for $what"
        done
        ((SECONDS < deadline)) || fail "waited $timeout s in vain for $what"
        sleep "$POLL_SECONDS"
    done
}

# Stops a daemon that this test started, by its process id, and waits until it is gone.
stop_daemon() {
    local pid=$1
    [[ -n $pid ]] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    local deadline=$((SECONDS + STOP_TIMEOUT))
    while running "$pid" && ((SECONDS < deadline)); do
        sleep "$POLL_SECONDS"
    done
    if running "$pid"; then
        echo "$NAME: process $pid did not stop within $STOP_TIMEOUT s; killing it" >&2
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

no_job_left() {
    local job
    for job in "${submitted[@]}"; do
        job_ended "$job" || return 1
    done
}

cleanup() {
    local status=$?
    set +e
    # Every job on this cluster is the test's: none may outlive it. A cancelled job ends at
    # once, its processes only when the node is idle again.
    if running "$slurmctld_pid" && running "$slurmd_pid"; then
        scancel --partition="$PARTITION" 2>/dev/null
        local deadline=$((SECONDS + STOP_TIMEOUT))
        until node_idle || ((SECONDS >= deadline)); do
            sleep "$POLL_SECONDS"
        done
    fi
    stop_daemon "$slurmd_pid"
    stop_daemon "$slurmctld_pid"
    stop_daemon "$munged_pid"
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Seconds since $1, a value of EPOCHREALTIME, to a tenth.
seconds_since() {
    local now=${EPOCHREALTIME/[.,]/} then=${1/[.,]/}
    local tenths=$(((now - then) / 100000))
    echo "$((tenths / 10)).$((tenths % 10))"
}

# Two neighbouring ports that no TCP socket here uses, in any state (read from /proc/net, not by
# connecting: a port can be taken without anyone listening on it). They are taken below the
# range the system hands out to outgoing connections, so that no client (the test's own squeue
# polls among them) can take one between this choice and the daemons' bind.
free_port() {
    local low high port local_address
    read -r low high </proc/sys/net/ipv4/ip_local_port_range
    local first=10000 last=$((low - 2))
    if ((last <= first)); then
        first=20000
        last=59999
    fi
    local -A taken=()
    while read -r _ local_address _; do
        [[ $local_address == *:* ]] || continue # the header line
        taken[$((16#${local_address##*:}))]=1
    done < <(cat /proc/net/tcp /proc/net/tcp6 2>/dev/null)
    for _ in {1..100}; do
        port=$((first + RANDOM % (last - first)))
        if [[ -z ${taken[$port]:-} && -z ${taken[$((port + 1))]:-} ]]; then
            echo "$port"
            return
        fi
    done
    fail "found no two free ports"
}

# --- munge, with its key, socket, pid, seed and log in $MUNGE ---
cluster_start=$EPOCHREALTIME
setpriv --reuid=munge --regid=munge --init-groups -- \
    mungekey --create --keyfile="$MUNGE/munge.key" >/dev/null
chmod 400 "$MUNGE/munge.key"
setpriv --reuid=munge --regid=munge --init-groups -- \
    munged --foreground --socket="$MUNGE/munge.socket" --key-file="$MUNGE/munge.key" \
    --pid-file="$MUNGE/munged.pid" --log-file="$MUNGE/munged.log" \
    --seed-file="$MUNGE/munged.seed" 2>"$WORK/log/munged.stderr" &
munged_pid=$!
munge_answers() {
    munge --socket="$MUNGE/munge.socket" --no-input 2>/dev/null |
        unmunge --socket="$MUNGE/munge.socket" >/dev/null 2>&1
}
wait_until "munged to answer on its socket" "$DAEMON_TIMEOUT" munge_answers

# --- slurmctld and slurmd, one node, everything under $WORK ---
host=$(hostname -s)
node=$(slurmd -C | grep '^NodeName=')
port=$(free_port)
cat >"$SLURM_CONF" <<EOF
ClusterName=kristall-test
SlurmctldHost=$host
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$MUNGE/munge.socket
StateSaveLocation=$WORK/state
SlurmdSpoolDir=$WORK/spool
SlurmctldPidFile=$WORK/run/slurmctld.pid
SlurmdPidFile=$WORK/run/slurmd.pid
SlurmctldLogFile=$WORK/log/slurmctld.log
SlurmdLogFile=$WORK/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MailProg=/bin/true
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=$PARTITION Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -D -f "$SLURM_CONF" >"$WORK/log/slurmctld.stderr" 2>&1 &
slurmctld_pid=$!
slurmd -D -f "$SLURM_CONF" >"$WORK/log/slurmd.stderr" 2>&1 &
slurmd_pid=$!
wait_until "the node to be idle" "$DAEMON_TIMEOUT" node_idle
echo "$NAME: the cluster was up $(seconds_since "$cluster_start") s after munged was started"

# --- jobs ---
# One line per task of job $1, by task: its array index ("-" outside an array), state, exit code.
job_tasks() {
    scontrol --oneliner show job "$1" | awk '{
        task = "-"; state = ""; code = ""
        for (i = 1; i <= NF; i++) {
            n = index($i, "=")
            key = substr($i, 1, n - 1); value = substr($i, n + 1)
            if (key == "ArrayTaskId") task = value
            if (key == "JobState") state = value
            if (key == "ExitCode") code = value
        }
        print task, state, code
    }' | sort -n
}

job_ended() {
    local tasks
    tasks=$(job_tasks "$1") && [[ -n $tasks ]] &&
        awk -v final="$FINAL_STATES" '$2 !~ final { exit 1 }' <<<"$tasks"
}

# Submits the job script with sbatch options up to "--" and the script's arguments after it;
# prints the job's id. The PATH that reaches the job is a user's, with kristall-run on it.
submit() {
    local name=$1
    shift
    local options=()
    while [[ $1 != -- ]]; do
        options+=("$1")
        shift
    done
    shift
    PATH=$(dirname "$KRISTALL_RUN"):$PATH sbatch --parsable --export=ALL "${options[@]}" \
        --output="$WORK/job-logs/$name-%a.out" --chdir="$WORK" "$JOB_SCRIPT" "$@" |
        cut -d';' -f1
}

SWEEP=(--speed 3..4 --crystals 5..6 --seed 1..2 --runs 2)
PARTS=3
OUT=$WORK/jobs/sweep
# A picture name with a space: the script passes its arguments on as they were given.
PICTURE="field picture.png"
# The last part fails: a folder stands where its runs table goes.
mkdir -p "$OUT/runs-$PARTS.csv"
jobs_start=$EPOCHREALTIME
sweep_job=$(submit sweep --array=1-$PARTS -- --parts "$PARTS" "$OUT" "${SWEEP[@]}" \
    --png "$OUT/$PICTURE")
submitted+=("$sweep_job")

# Two sweeps, one after the other, into one folder: 4 parts of speeds 1..4, then 2 parts of
# speeds 11..12, which replace the first two parts' files and leave the last two.
STALE=$WORK/jobs/stale
SHORT=(--size 40x30 --crystals 6 --stop-after 20)
first_sweep=$(submit stale-first --array=1-4 -- --parts 4 "$STALE" --speed 1..4 "${SHORT[@]}")
submitted+=("$first_sweep")

# Jobs that fail: their reason, their --array (none: no array), the tasks they make, the
# script's arguments before OUTDIR and after it, and what their output says.
FAILING_CASES=(
    "kristall-run refuses an option|--array=1-2|2|--parts 2|--speed 0|kristall-run: --speed accepts"
    "a job that is no array||1|--parts 2|--seed 1..2|$(basename "$JOB_SCRIPT"): not in a Slurm array job"
    "tasks beyond the parts|--array=3-4|2|--parts 2|--seed 1..2|is not one of the parts 1 to 2"
    "no number of parts|--array=1-2|2||--seed 1..2|the number of parts is not given"
    "a number of parts that is none|--array=1|1|--parts=0|--seed 1..2|--parts accepts a whole number"
)
failing_jobs=()
for i in "${!FAILING_CASES[@]}"; do
    IFS='|' read -r _ array _ before after _ <<<"${FAILING_CASES[i]}"
    read -ra before <<<"$before"
    read -ra after <<<"$after"
    options=()
    [[ -z $array ]] || options=("$array")
    failing_jobs+=("$(submit "failing-$i" "${options[@]}" -- "${before[@]}" \
        "$WORK/jobs/failing-$i" "${after[@]}")")
    submitted+=("${failing_jobs[i]}")
done

wait_until "every job to end" "$JOBS_TIMEOUT" no_job_left
echo "$NAME: the jobs ended $(seconds_since "$jobs_start") s after the first was submitted"

# --- the sweep's tasks: the failed one refused by the checked merge, then resubmitted alone ---
expected_tasks=$(for ((k = 1; k < PARTS; k++)); do echo "$k COMPLETED 0:0"; done
    echo "$PARTS FAILED $EXIT_USAGE:0")
tasks=$(job_tasks "$sweep_job")
[[ $tasks == "$expected_tasks" ]] || fail "the sweep's tasks ended as"$'\n'"$tasks"
rmdir "$OUT/runs-$PARTS.csv"

# Merged with the manifests: the tables of the parts there, and their manifests.
checked_merge() {
    local folder=$1 merged=$2
    "$KRISTALL_REPORT" --merge "$merged" "$folder"/*.csv "$folder"/manifest-*.json
}
status=0
message=$(checked_merge "$OUT" "$OUT/merged" 2>&1) || status=$?
# The start of a manifest's plan identity, as kristall-report names the plan.
plan_of() {
    grep -o '"identity": "[0-9a-f]*"' "$1" | cut -d'"' -f4 | cut -c1-12
}
plan=$(plan_of "$OUT/manifest-1.json")
[[ $status -eq $EXIT_USAGE && $message == *"part $PARTS/$PARTS of plan $plan is missing"* ]] ||
    fail "the merge without part $PARTS ended with status $status and said: $message"
[[ ! -e $OUT/merged ]] || fail "the refused merge wrote its folder"

second_sweep=$(submit stale-second --array=1-2 -- --parts 2 "$STALE" --speed 11..12 "${SHORT[@]}")
resubmitted=$(submit resubmitted --array=$PARTS -- --parts "$PARTS" "$OUT" "${SWEEP[@]}" \
    --png "$OUT/$PICTURE")
submitted+=("$second_sweep" "$resubmitted")
wait_until "the resubmitted part and the second sweep to end" "$JOBS_TIMEOUT" no_job_left
for job in "$resubmitted" "$first_sweep" "$second_sweep"; do
    [[ -z $(job_tasks "$job" | awk '$2 != "COMPLETED"') ]] ||
        fail "job $job's tasks ended as"$'\n'"$(job_tasks "$job")"
done
[[ $(job_tasks "$resubmitted") == "$PARTS COMPLETED 0:0" ]] ||
    fail "the resubmitted part ended as"$'\n'"$(job_tasks "$resubmitted")"

# --- parts of two sweeps in one folder ---
status=0
message=$(checked_merge "$STALE" "$STALE/merged" 2>&1) || status=$?
old_plan=$(plan_of "$STALE/manifest-3.json")
[[ $status -eq $EXIT_USAGE &&
    $message == *"\"$STALE/runs-3.csv\" belongs to another plan (part 3/4 of plan $old_plan)"* &&
    $message == *"\"$STALE/runs-4.csv\" belongs to another plan (part 4/4 of plan $old_plan)"* ]] ||
    fail "the merge of two sweeps' parts ended with status $status and said: $message"
[[ ! -e $STALE/merged ]] || fail "the refused merge of two sweeps wrote its folder"

# --- the sweep's merged tables, lines and pictures ---

mkdir -p "$WORK/whole"
"$KRISTALL_RUN" "${SWEEP[@]}" --png "$WORK/whole/$PICTURE" --runs-csv "$WORK/whole/runs.csv" \
    --steps-csv "$WORK/whole/steps.csv" --crystals-csv "$WORK/whole/crystals.csv" \
    --boundaries-csv "$WORK/whole/boundaries.csv" >"$WORK/whole/lines.txt"
checked_merge "$OUT" "$OUT/merged" || fail "kristall-report's checked merge failed"
for table in runs.csv steps.csv crystals.csv boundaries.csv; do
    cmp "$OUT/merged/$table" "$WORK/whole/$table" ||
        fail "the merged $table differs from one command's"
done

for ((k = 1; k <= PARTS; k++)); do
    [[ -s $OUT/lines-$k.txt ]] || fail "task $k printed no run line"
done
cat "$OUT"/lines-*.txt | LC_ALL=C sort >"$WORK/lines-of-parts.txt"
LC_ALL=C sort "$WORK/whole/lines.txt" >"$WORK/lines-of-whole.txt"
cmp "$WORK/lines-of-parts.txt" "$WORK/lines-of-whole.txt" ||
    fail "the tasks' run lines are not one command's"
[[ -z $(find "$OUT" -name '*.partial') ]] || fail "a task left a partial file"

pictures=0
# The pictures are one command's but for the command line each records.
PNG_WITHOUT_COMMAND=$(dirname "$(realpath "$0")")/../support/png_without_command.py
for picture in "$WORK/whole/"*.png; do
    cmp <("$PNG_WITHOUT_COMMAND" "$picture") <("$PNG_WITHOUT_COMMAND" "$OUT/${picture##*/}") ||
        fail "${picture##*/} differs from one command's"
    pictures=$((pictures + 1))
done
((pictures == 8)) || fail "one command drew $pictures pictures, not one per field"

# --- the jobs that fail ---
for i in "${!FAILING_CASES[@]}"; do
    IFS='|' read -r reason _ count _ _ message <<<"${FAILING_CASES[i]}"
    states=$(job_tasks "${failing_jobs[i]}" | awk '{ print $2, $3 }' | sort -u)
    [[ $states == "FAILED $EXIT_USAGE:0" ]] ||
        fail "$reason: its tasks ended as"$'\n'"$(job_tasks "${failing_jobs[i]}")"
    [[ $(job_tasks "${failing_jobs[i]}" | wc -l) -eq $count ]] ||
        fail "$reason: not $count tasks"
    for log in "$WORK/job-logs/failing-$i-"*.out; do
        grep -qF -- "$message" "$log" || fail "$reason: $log does not say \"$message\""
    done
    [[ -z $(find "$WORK/jobs/failing-$i" -type f 2>/dev/null) ]] ||
        fail "$reason: files were left in its folder"
done

# --- outside Slurm ---
status=0
message=$(bash "$JOB_SCRIPT" --parts 2 "$WORK/jobs/outside" --seed 1..2 2>&1 >/dev/null) ||
    status=$?
expected="$(basename "$JOB_SCRIPT"): not in a Slurm array job; "
[[ $status -eq $EXIT_USAGE && $message == "$expected"* ]] ||
    fail "outside Slurm the script ended with status $status and said: $message"
[[ ! -e $WORK/jobs/outside ]] || fail "outside Slurm the script wrote its folder"

echo "$NAME: the array's merged tables, lines and pictures are one command's, its failed part" \
    "resubmitted alone; two sweeps' parts are refused; failing tasks fail"
