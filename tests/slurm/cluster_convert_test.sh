#!/usr/bin/env bash
# A 48-frame conversion through a real one-node Slurm cluster, in chunks of 8, with one array
# task cancelled midway: the verify job must resubmit that chunk, and the result must be the
# 48 frames of a local `ari convert`, pixel for pixel, with no temporary file left.
# Needs root (the daemons run as root). Environment: ARI, SLURM_CONVERT (the script), SOURCE_DIR.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/slurm/cluster.sh
source "$here/cluster.sh"

work=$(mktemp -d /tmp/ari-slurm-test-XXXXXX)
passed=0
finish() {
  cluster_stop
  if [ "$passed" -ne 1 ]; then
    echo "---- FAILED; logs:" >&2
    cluster_logs >&2 || true
    for f in "$work"/out/.slurm-convert-*/logs/* "$work"/submit.out; do
      [ -f "$f" ] && { echo "==== $f"; cat "$f"; } >&2
    done
  fi
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "the cluster test runs the Slurm daemons as root; run it as root"
cluster_start "$work/cluster" || fail "the cluster did not start"

in="$work/in/shot.%04d.ari"
mkdir -p "$work/in" "$work/local" "$work/out"
"$ARI" make --frames 1001-1048 "$in" >/dev/null
"$ARI" convert -q "$in" "$work/local/shot.%04d.exr" >/dev/null

"$SLURM_CONVERT" --ari "$ARI" --chunk-size 8 --cpus-per-task 1 --wait \
  -- "$in" "$work/out/shot.%04d.exr" >"$work/submit.out" 2>&1 &
submitter=$!

# The array job's id, from the submitter's first report line.
array=""
for _ in $(seq 200); do
  array=$(sed -n 's/^round 0: jobs \([0-9]*\) .*/\1/p' "$work/submit.out")
  [ -n "$array" ] && break
  sleep 0.05
done
[ -n "$array" ] || fail "no job ids printed"

# Cancel chunk 3 (frames 1017-1024) once it has written its first frame.
for _ in $(seq 600); do
  [ -f "$work/out/shot.1017.exr" ] && break
  sleep 0.05
done
[ -f "$work/out/shot.1017.exr" ] || fail "chunk 3 wrote nothing in 30 s"
scancel "${array}_3"
echo "cancelled ${array}_3"

status=0
wait "$submitter" || status=$?
cat "$work/submit.out"
[ "$status" -eq 0 ] || fail "slurm-convert.sh --wait exited $status"

state=$(echo "$work"/out/.slurm-convert-*)
grep -qx 'redo chunks: 3' "$state/verify-0.txt" || fail "the first verify did not ask for chunk 3 alone"
[ -f "$state/round-1.jobs" ] || fail "chunk 3 was not resubmitted"
grep -qx ok "$state/round-1.result" || fail "the second verify did not pass"
count=$(find "$work/out" -maxdepth 1 -name 'shot.*.exr' | wc -l)
[ "$count" -eq 48 ] || fail "$count outputs, not 48"
leftovers=$(find "$work/out" -name '.ari-tmp-*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
/usr/bin/python3 "$here/same_pixels.py" "$work/local" "$work/out" || fail "outputs differ from the local conversion"
passed=1
echo "PASS"
