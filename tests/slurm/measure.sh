#!/usr/bin/env bash
# Frames per second of a 48-frame conversion through a one-node Slurm cluster (chunks of 8, two
# cores a task) against the same conversion run locally with the same parallelism (6 jobs of 2
# threads) and with ari's default jobs, and what each chunk costs around the conversion itself.
# Root only; not run by ctest.
#   ARI=build/release/bin/ari bash tests/slurm/measure.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/slurm/cluster.sh
source "$here/cluster.sh"
ari=$(realpath "${ARI:?set ARI to the ari program}")
runs=${1:-3}
work=$(mktemp -d /tmp/ari-slurm-measure-XXXXXX)
trap 'cluster_stop; rm -rf "$work"' EXIT
cluster_start "$work/cluster"

in="$work/in/shot.%04d.ari"
mkdir -p "$work/in"
"$ari" make --frames 1001-1048 "$in" >/dev/null
now() { date +%s.%N; }

for _ in $(seq "$runs"); do
  rm -rf "$work/local" && mkdir "$work/local"
  t0=$(now)
  "$ari" convert -q --jobs 6 --threads 2 "$in" "$work/local/shot.%04d.exr" >/dev/null
  t1=$(now)
  rm -rf "$work/local" && mkdir "$work/local"
  "$ari" convert -q "$in" "$work/local/shot.%04d.exr" >/dev/null
  t1b=$(now)
  rm -rf "$work/out" && mkdir "$work/out"
  t2=$(now)
  bash "$here/../../scripts/slurm-convert.sh" --ari "$ari" --chunk-size 8 --cpus-per-task 2 \
    --wait -- "$in" "$work/out/shot.%04d.exr" >/dev/null
  t3=$(now)
  # Per task, the conversion's own time (its summary line) beside Slurm's start and end.
  inside=$(cat "$work"/out/.slurm-convert-*/logs/convert-*.out \
    | sed -n 's/.*failed; \([0-9.]*\) \(m\?s\),.*/\1 \2/p' \
    | awk '{ print ($2 == "ms") ? $1 : $1 * 1000 }' | sort -n | tail -n 1)
  /usr/bin/python3 - "$t0" "$t1" "$t1b" "$t2" "$t3" "$inside" <<'PY'
import sys
t0, t1, t1b, t2, t3, inside = map(float, sys.argv[1:])
local, default, cluster = t1 - t0, t1b - t1, t3 - t2
print(f"local {local:.2f} s ({48 / local:.1f} frames/s); local with the default --jobs "
      f"{default:.2f} s ({48 / default:.1f} frames/s); cluster {cluster:.2f} s "
      f"({48 / cluster:.1f} frames/s); slowest task's own conversion {inside / 1000:.2f} s; "
      f"around it {cluster - inside / 1000:.2f} s")
PY
done
# The last run through Slurm's eyes (slurmctld's log, in milliseconds): submission to the first
# allocation, each task's allocation to completion beside the conversion's own time, the array's
# end to the verify job's start, and the verify job.
state=$(echo "$work"/out/.slurm-convert-*)
/usr/bin/python3 - "$work/cluster/log/slurmctld.log" "$state" <<'PY'
import re, sys
from datetime import datetime
log, state = sys.argv[1:]
array, verify = open(f"{state}/round-0.jobs").read().split()
at = {}
for line in open(log):
    m = re.match(r"\[(.*?)\] (.*)", line)
    if not m:
        continue
    t, text = datetime.fromisoformat(m[1]).timestamp(), m[2]
    for what, pattern in (("submit", r"_slurm_rpc_submit_batch_job: JobId=(\S+) "),
                          ("start", r"sched: Allocate JobId=([0-9_]+)"),
                          ("end", r"_job_complete: JobId=([0-9_]+)\S* done")):
        if (job := re.match(pattern, text)):
            at[(what, job[1])] = t
def own(task):
    text = open(f"{state}/logs/convert-{array}_{task}.out").read()
    value, unit = re.search(r"failed; ([0-9.]+) (m?s),", text).groups()
    return float(value) / (1000 if unit == "ms" else 1)
tasks = sorted(int(k[1].split("_")[1]) for k in at if k[0] == "start" and k[1].startswith(array + "_"))
first = min(at[("start", f"{array}_{i}")] for i in tasks)
last = max(at[("end", f"{array}_{i}")] for i in tasks)
print(f"submission to the first task: {first - at[('submit', array)]:.3f} s")
for i in tasks:
    ran = at[("end", f"{array}_{i}")] - at[("start", f"{array}_{i}")]
    print(f"task {i}: {ran:.3f} s in Slurm, {own(i):.3f} s converting, {ran - own(i):.3f} s around it")
print(f"last task's end to the verify job's start: {at[('start', verify)] - last:.3f} s;"
      f" verify job: {at[('end', verify)] - at[('start', verify)]:.3f} s")
PY
