# A one-node Slurm cluster started in a folder of its own: munged on its own socket, slurmctld and
# slurmd on free ports, every state, spool, pid and log file inside the folder. Sourced by the
# cluster test and by the measurements in docs/farm.md; must run as root.
#   cluster_start FOLDER   starts the daemons and waits for the node to be idle (exports SLURM_CONF)
#   cluster_stop           ends the daemons started here, by their process ids
#   cluster_logs           prints the daemons' logs

cluster_pids=()

# Two free TCP ports, asked of the kernel (bound to port 0) rather than guessed.
cluster_free_ports() {
  /usr/bin/python3 - <<'PY'
import socket
held = [socket.socket() for _ in range(2)]
for s in held:
    s.bind(("", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))
PY
}

cluster_write_conf() {
  local dir=$1 ctld_port=$2 slurmd_port=$3 host cpus
  host=$(hostname -s)
  cpus=$(nproc --all)
  cat >"$dir/slurm.conf" <<CONF
ClusterName=aritest
SlurmctldHost=$host
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
MpiDefault=none
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/log/jobcomp.txt
MinJobAge=600
KillWait=5
NodeName=$host CPUs=$cpus State=UNKNOWN
PartitionName=batch Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
}

cluster_start_munge() {
  local dir=$1
  mkdir -p "$dir/munge"
  chmod 0711 "$dir/munge"
  dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
  chmod 0400 "$dir/munge/munge.key"
  munged --foreground --force --socket="$dir/munge/munge.socket" \
    --key-file="$dir/munge/munge.key" --pid-file="$dir/munge/munged.pid" \
    --log-file="$dir/log/munged.log" --seed-file="$dir/munge/munge.seed" >"$dir/log/munged.out" 2>&1 &
  cluster_pids+=($!)
}

# Waits up to $2 seconds for `sinfo` to show the node idle.
cluster_wait_idle() {
  local timeout=$1 t=0 state
  while [ "$t" -lt "$((timeout * 10))" ]; do
    state=$(sinfo --noheader --format=%T 2>/dev/null | head -n 1)
    [ "$state" = idle ] && return 0
    sleep 0.1
    t=$((t + 1))
  done
  echo "cluster: the node is not idle after ${timeout} s (state: ${state:-none})" >&2
  return 1
}

cluster_start() {
  local dir=$1 ports
  mkdir -p "$dir/state" "$dir/spool" "$dir/run" "$dir/log"
  read -r -a ports <<<"$(cluster_free_ports)"
  cluster_write_conf "$dir" "${ports[0]}" "${ports[1]}"
  export SLURM_CONF=$dir/slurm.conf
  cluster_dir=$dir
  cluster_start_munge "$dir"
  for _ in $(seq 50); do [ -S "$dir/munge/munge.socket" ] && break; sleep 0.1; done
  slurmctld -D -i -f "$SLURM_CONF" >"$dir/log/slurmctld.out" 2>&1 &
  cluster_pids+=($!)
  slurmd -D -f "$SLURM_CONF" >"$dir/log/slurmd.out" 2>&1 &
  cluster_pids+=($!)
  cluster_wait_idle 30
}

cluster_stop() {
  local pid
  for pid in "${cluster_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${cluster_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  cluster_pids=()
}

cluster_logs() {
  local f
  for f in "$cluster_dir"/log/*; do
    [ -f "$f" ] || continue
    echo "==== $f"
    tail -n 60 "$f"
  done
}
