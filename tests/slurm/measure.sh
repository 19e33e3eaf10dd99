#!/usr/bin/env bash
# Frames per second of a 48-frame conversion through a one-node Slurm cluster (chunks of 8, two
# cores a task) against the same conversion run locally with the same parallelism (6 jobs of 2
# threads), and what each chunk costs around the conversion itself. Root only; not run by ctest.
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
  rm -rf "$work/out" && mkdir "$work/out"
  t2=$(now)
  bash "$here/../../scripts/slurm-convert.sh" --ari "$ari" --chunk-size 8 --cpus-per-task 2 \
    --wait -- "$in" "$work/out/shot.%04d.exr" >/dev/null
  t3=$(now)
  # Per task, the conversion's own time (its summary line) beside Slurm's start and end.
  inside=$(cat "$work"/out/.slurm-convert-*/logs/convert-*.out \
    | sed -n 's/.*failed; \([0-9.]*\) ms.*/\1/p' | sort -n | tail -n 1)
  /usr/bin/python3 - "$t0" "$t1" "$t2" "$t3" "$inside" <<'PY'
import sys
t0, t1, t2, t3, inside = map(float, sys.argv[1:])
local, cluster = t1 - t0, t3 - t2
print(f"local {local:.2f} s ({48 / local:.1f} frames/s); cluster {cluster:.2f} s "
      f"({48 / cluster:.1f} frames/s); slowest task's own conversion {inside / 1000:.2f} s; "
      f"around it {cluster - inside / 1000:.2f} s")
PY
done
# Slurm's own record of the last run's jobs (1 s resolution): submit to start, start to end.
/usr/bin/python3 - "$work/cluster/log/jobcomp.txt" <<'PY'
import sys
from datetime import datetime
jobs = [dict(f.split("=", 1) for f in line.split() if "=" in f) for line in open(sys.argv[1])]
last = jobs[-7:]  # the six chunks and the verify job of the last run
t = lambda s: datetime.fromisoformat(s).timestamp()
for j in last:
    print(f"{j['Name']:12} {j['JobState']:10} queued {t(j['StartTime']) - t(j['SubmitTime']):.0f} s,"
          f" ran {t(j['EndTime']) - t(j['StartTime']):.0f} s")
PY
