#!/usr/bin/env bash
# Conversions through a real one-node Slurm cluster, in chunks of 8:
# - 48 frames with one array task cancelled midway, into a folder whose name holds what shells
#   and sbatch's --output patterns read (spaces, quotes, a line break, %, a backslash): the
#   verify job must resubmit that chunk, and the result must be the 48 frames of a local
#   `ari convert`, pixel for pixel, with no temporary file left (one planted as SIGKILL leaves
#   it is removed);
# - 16 frames over a damaged output that `--no-clobber` would keep, named like a line of the
#   verify report ("x: unreadable: y.1003.jpg") beside an unrelated file "x": the verify job
#   moves the damaged file aside to a free name (NAME.unreadable is taken) and resubmits its
#   chunk; "x" and the taken name are untouched;
# - an OUT beginning with '-', and --ari naming a folder;
# - the same 16 frames of which one input is broken: the chunk is resubmitted up to --retries
#   times, then `--wait` fails and names the frames still missing.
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
    for f in "$work"/*/.slurm-convert-*/logs/* "$work"/out/*/.slurm-convert-*/logs/* "$work"/*.out; do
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
out="$work/out/it's a \"take\" 100%j %% \\ and"$'\n'"more"
mkdir -p "$work/in" "$work/local" "$out"
"$ARI" make --width 1920 --height 1080 --frames 1001-1048 "$in" >/dev/null
"$ARI" convert -q "$in" "$work/local/shot.%04d.exr" >/dev/null
# What a task killed by SIGKILL leaves (no handler runs): the tasks remove it, no process holds it.
printf 'half a frame' >"$out/.ari-tmp-killedtask01"

"$SLURM_CONVERT" --ari "$ARI" --chunk-size 8 --cpus-per-task 1 --wait \
  -- "$in" "$out/shot.%04d.exr" >"$work/submit.out" 2>&1 &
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
  [ -f "$out/shot.1017.exr" ] && break
  sleep 0.05
done
[ -f "$out/shot.1017.exr" ] || fail "chunk 3 wrote nothing in 30 s"
scancel "${array}_3"
echo "cancelled ${array}_3"

status=0
wait "$submitter" || status=$?
cat "$work/submit.out"
[ "$status" -eq 0 ] || fail "slurm-convert.sh --wait exited $status"

state=$(echo "$out"/.slurm-convert-*)
grep -qx 'redo chunks: 3' "$state/verify-0.txt" || fail "the first verify did not ask for chunk 3 alone"
[ -f "$state/round-1.jobs" ] || fail "chunk 3 was not resubmitted"
grep -qx ok "$state/round-1.result" || fail "the second verify did not pass"
count=$(find "$out" -maxdepth 1 -name 'shot.*.exr' -printf . | wc -c)  # the paths hold a line break
[ "$count" -eq 48 ] || fail "$count outputs, not 48"
logs=$(find "$state/logs" -name 'convert-*_*.out' -printf . | wc -c)
[ "$logs" -eq 7 ] || fail "$logs task logs in the state folder, not 7 (6 tasks and the redo)"
leftovers=$(find "$work/out" -name '.ari-tmp-*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
/usr/bin/python3 "$here/same_pixels.py" "$work/local" "$out" || fail "outputs differ from the local conversion"
echo "PASS: a cancelled task is redone"

# A damaged output (not a temporary file, so a finished name): kept by the tasks' --no-clobber,
# called unreadable by the verify job, which moves it aside and redoes its chunk alone.
broken="$work/broken/shot.%04d.ari"
damaged="$work/damaged-out/x: unreadable: y.1003.jpg"
mkdir -p "$work/broken" "$work/damaged-out" "$work/broken-out"
"$ARI" make --width 640 --height 360 --frames 1001-1016 "$broken" >/dev/null
printf 'not a JPEG' >"$damaged"
printf 'moved aside before' >"$damaged.unreadable"
printf 'unrelated' >"$work/damaged-out/x"
"$SLURM_CONVERT" --ari "$ARI" --chunk-size 8 --cpus-per-task 1 --wait \
  -- "$broken" "$work/damaged-out/x: unreadable: y.%04d.jpg" >"$work/damaged.out" 2>&1 \
  || fail "slurm-convert.sh --wait failed over a damaged output: $(cat "$work/damaged.out")"
state=$(echo "$work"/damaged-out/.slurm-convert-*)
grep -q '^1003 .*: unreadable: ' "$state/verify-0.txt" || fail "the damaged output was not called unreadable"
grep -qx 'redo chunks: 1' "$state/verify-0.txt" || fail "the first verify did not ask for chunk 1 alone"
[ "$(cat "$work/damaged-out/x" 2>/dev/null)" = unrelated ] || fail "the unrelated file x was touched"
[ "$(cat "$damaged.unreadable")" = "moved aside before" ] || fail "a file moved aside before was replaced"
[ "$(cat "$damaged.unreadable.1" 2>/dev/null)" = "not a JPEG" ] || fail "the damaged output was not moved aside"
grep -qF "moved the unreadable $damaged aside to $damaged.unreadable.1" "$state"/logs/verify-0-*.out \
  || fail "the verify job did not say where it moved the damaged output"
"$ARI" convert -q --verify "$broken" "$work/damaged-out/x: unreadable: y.%04d.jpg" \
  || fail "the damaged output was not replaced"
echo "PASS: a damaged output is moved aside and redone"

# OUT beginning with '-', relative to the submitting folder: given after a second '--', as ari
# takes it. --ari naming a folder is refused before anything is submitted.
mkdir -p "$work/dash-out"
(cd "$work/dash-out" && "$SLURM_CONVERT" --ari "$ARI" --chunk-size 8 --cpus-per-task 1 --wait \
  -- -- "$broken" "-shot.%04d.png") >"$work/dash.out" 2>&1 \
  || fail "slurm-convert.sh failed over an OUT beginning with '-': $(cat "$work/dash.out")"
count=$(find "$work/dash-out" -maxdepth 1 -name '-shot.*.png' | wc -l)
[ "$count" -eq 16 ] || fail "$count outputs beginning with '-', not 16"
status=0
"$SLURM_CONVERT" --ari "$work" -- "$broken" "$work/folder-ari/shot.%04d.png" >"$work/folder.out" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "not an executable file" "$work/folder.out" \
  || fail "--ari naming a folder: status $status, $(cat "$work/folder.out")"
[ ! -e "$work/folder-ari" ] || fail "--ari naming a folder still made the output folder"
echo "PASS: an OUT beginning with '-'; --ari naming a folder"

# A truncated input fails its chunk every time: one resubmission (--retries 1), then a failure
# that names the chunk's frames from the broken one on (a task stops at its first bad frame).
truncate -s 5000 "$work/broken/shot.1010.ari"
status=0
"$SLURM_CONVERT" --ari "$ARI" --chunk-size 8 --cpus-per-task 1 --retries 1 --wait \
  -- "$broken" "$work/broken-out/shot.%04d.png" >"$work/broken.out" 2>&1 || status=$?
cat "$work/broken.out"
[ "$status" -eq 1 ] || fail "slurm-convert.sh --wait exited $status with frames missing, not 1"
state=$(echo "$work"/broken-out/.slurm-convert-*)
grep -qx 'redo chunks: 2' "$state/verify-0.txt" || fail "the first verify did not ask for chunk 2 alone"
grep -qx missing "$state/round-1.result" || fail "the second verify did not give up"
[ ! -e "$state/round-2.jobs" ] || fail "resubmitted more than --retries times"
for frame in 1010 1011 1012 1013 1014 1015 1016; do
  grep -q "^$frame .*shot.$frame.png: missing" "$work/broken.out" || fail "frame $frame not named missing"
done
grep -q '^1009 ' "$work/broken.out" && fail "frame 1009, written, named missing"
passed=1
echo "PASS: frames still missing fail the wait"
