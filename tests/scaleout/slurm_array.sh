#!/usr/bin/env bash
# Runs padwell-cli as a Slurm array job on a one-node cluster of the test's own (its
# own folder, ports on loopback and munge key; every daemon it starts is stopped by
# pid on exit). Each array task changes its shard of one list of workbooks in place
# and writes a report; every workbook must have been changed exactly once (its
# contents equal those of a copy changed once by a plain run), and the shards'
# reports together must be that run's report.
# Usage: slurm_array.sh PADWELL_CLI SAMPLE_FOLDER. Exit code 77 means skipped.
set -euo pipefail
cli=$(readlink -f "$1")
samples=$2
shards=3

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
for tool in munged slurmctld slurmd sbatch sinfo unzip; do
  command -v "$tool" >/dev/null ||
    skip "$tool is missing (scripts/deps.sh --test installs slurmctld, slurmd, slurm-client and munge)"
done
# The daemons run as the user who starts them; a cluster of root's own is the one
# this test knows how to make without touching the machine's configuration.
[ "$(id -u)" -eq 0 ] || skip "a private Slurm cluster needs root here (slurmd starts jobs as their user)"

work=$(mktemp -d)
pids=()
stop_daemons() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
}
show_logs() {
  local log
  for log in "$work"/log/*; do echo "== $log"; tail -n 30 "$log"; done
}
finish() {
  local status=$?
  [ $status -eq 0 ] || [ $status -eq 77 ] || show_logs
  stop_daemons
  rm -rf "$work"
  exit $status
}
trap finish EXIT

# munged refuses a key that others can read, and a key, seed or socket folder that
# others can write to; clients need to pass through every folder above the socket
# (mktemp -d makes its folder 0700).
mkdir -p "$work/munge" "$work/log" "$work/state" "$work/spool" "$work/job" "$work/out"
chmod 711 "$work" "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
munged --foreground --key-file="$work/munge/munge.key" --socket="$work/munge/munge.socket" \
  --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/munged.seed" \
  >"$work/log/munged.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -S "$work/munge/munge.socket" ] && break
  kill -0 "${pids[-1]}" 2>/dev/null || break # it gave up; its log says why
  sleep 0.1
done
[ -S "$work/munge/munge.socket" ] || fail "munged did not start"

# Two free ports on loopback: nothing answers a connection to them.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}
ctld_port=$(free_port)
slurmd_port=$(free_port)
[ "$ctld_port" != "$slurmd_port" ] || slurmd_port=$((ctld_port + 1))

host=$(hostname -s)
export SLURM_CONF=$work/slurm.conf
cat >"$SLURM_CONF" <<CONF
ClusterName=padwelltest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoInAddrAny
AuthType=auth/munge
AuthInfo=socket=$work/munge/munge.socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
NodeName=padwell1 NodeAddr=127.0.0.1 NodeHostname=$host CPUs=$(nproc) State=UNKNOWN
PartitionName=padwell Nodes=padwell1 Default=YES MaxTime=INFINITE State=UP
CONF

slurmctld -D -i >"$work/log/slurmctld.out" 2>&1 &
ctld=$!
pids+=("$ctld")
slurmd -D -N padwell1 >"$work/log/slurmd.out" 2>&1 &
node=$!
pids+=("$node")
# sinfo retries for seconds while no controller answers, hence the bound on each.
node_state() { timeout 20 sinfo -h -n padwell1 -o %t 2>/dev/null || true; }
for _ in $(seq 300); do
  [ "$(node_state)" = idle ] && break
  if ! kill -0 "$ctld" 2>/dev/null || ! kill -0 "$node" 2>/dev/null; then
    break # one gave up; its log says why
  fi
  sleep 0.1
done
[ "$(node_state)" = idle ] || fail "the node did not come up"

# Twelve workbooks, listed by paths relative to the job's folder, and the same list
# changed once by a plain run in a folder of its own.
for folder in job reference; do
  mkdir -p "$work/$folder/books"
  for copy in 1 2 3; do
    for workbook in "$samples"/*.xlsx; do
      cp "$workbook" "$work/$folder/books/$copy-$(basename "$workbook")"
    done
  done
  (cd "$work/$folder" && find books -name '*.xlsx' | sort >list.txt)
done
(cd "$work/reference" && "$cli" add-leading 1 --in-place --backend builtin --files-from list.txt \
  --report report.jsonl >/dev/null) || fail "the plain run failed"

cat >"$work/job/shard.sh" <<'JOB'
#!/bin/sh
# Slurm numbers array tasks from 0, --shard counts from 1.
shard=$((SLURM_ARRAY_TASK_ID + 1))
exec "$PADWELL_CLI" add-leading 1 --in-place --backend builtin --files-from list.txt \
  --shard "$shard/$SLURM_ARRAY_TASK_COUNT" --jobs 1 --report "reports/shard-$shard.jsonl"
JOB
mkdir -p "$work/job/reports"
# The bound lets the trap stop the daemons should the job never end.
PADWELL_CLI=$cli timeout 150 sbatch --wait --quiet --array=0-$((shards - 1)) --chdir="$work/job" \
  --output="$work/out/%A_%a.out" --export=ALL "$work/job/shard.sh" ||
  { tail -n +1 "$work"/out/*; fail "the array job failed"; }

[ "$(find "$work/job/reports" -type f | wc -l)" -eq $shards ] || fail "expected $shards reports: $(ls "$work/job/reports")"
# Every shard took some workbooks, and together they match the plain run line for line.
without_seconds() { sed 's/"seconds":[^,}]*//' "$@" | sort; }
for report in "$work"/job/reports/*; do
  grep -q '"kind":"workbook"' "$report" || fail "$(basename "$report") changed no workbook"
done
diff <(without_seconds "$work"/job/reports/*) <(without_seconds "$work/reference/report.jsonl") ||
  fail "the shards' reports differ from one run's"
# Each workbook's parts equal those of the copy changed once.
while read -r book; do
  [ "$(unzip -p "$work/job/$book" | md5sum)" = "$(unzip -p "$work/reference/$book" | md5sum)" ] ||
    fail "$book was not changed exactly once"
done <"$work/job/list.txt"
echo "OK: $(wc -l <"$work/job/list.txt") workbooks in $shards shards"
