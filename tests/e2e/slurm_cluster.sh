#!/usr/bin/env bash
# A one-node Slurm cluster for the tests, everything in one folder: its own munge key and socket, a
# generated slurm.conf (free ports, no cgroups, no accounting), slurmctld and slurmd as root.
#   slurm_cluster.sh start DIR   starts it; clients use SLURM_CONF=DIR/slurm.conf; exit 0 once the node is idle
#   slurm_cluster.sh stop DIR    stops the daemons it started (by their pid files)
# A start that cannot work here ends with exit 3 and one line on stderr saying why.
set -uo pipefail
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

stop() {
  for f in slurmd.pid slurmctld.pid munged.pid; do
    [ -s "$dir/$f" ] || continue
    pid=$(cat "$dir/$f")
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    rm -f "$dir/$f"
  done
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi

fail() {
  echo "$1" >&2
  stop
  exit 3
}
[ "$(id -u)" -eq 0 ] || fail "not root: the test cluster's daemons run as root"
for b in munged slurmctld slurmd sbatch sinfo; do
  command -v "$b" >/dev/null || fail "$b is not installed (scripts/install-deps.sh installs slurm-wlm and munge)"
done
mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
chmod 700 "$dir" "$dir/munge"
dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$dir/munge/munge.key"
munged --force --socket="$dir/munge/socket" --key-file="$dir/munge/munge.key" --pid-file="$dir/munged.pid" \
  --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/seed" 2>"$dir/munge/start.err" ||
  fail "munged did not start: $(tail -1 "$dir/munge/start.err")"

host=$(hostname -s)
cpus=$(nproc)
port=$((20000 + RANDOM % 20000))
cat >"$dir/slurm.conf" <<EOF
ClusterName=vostreltest
SlurmctldHost=$host
AuthType=auth/munge
AuthInfo=socket=$dir/munge/socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$port
SlurmdPort=$((port + 1))
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
MpiDefault=none
ReturnToService=2
NodeName=$host CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="$dir/slurm.conf"
slurmctld -f "$SLURM_CONF" 2>"$dir/slurmctld.err" || fail "slurmctld did not start: $(tail -1 "$dir/slurmctld.err")"
slurmd -f "$SLURM_CONF" -N "$host" 2>"$dir/slurmd.err" || fail "slurmd did not start: $(tail -1 "$dir/slurmd.err")"
for _ in $(seq 100); do
  state=$(sinfo -h -N -o %t 2>/dev/null | head -1)
  [ "$state" = idle ] && exit 0
  sleep 0.2
done
fail "the node did not come up (state '${state:-none}'): $(tail -1 "$dir/slurmd.log" 2>/dev/null)"
