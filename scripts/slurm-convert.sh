#!/usr/bin/env bash
# Converts a frame sequence on a Slurm cluster: one array job over the chunks of `ari convert`,
# then a verify job that resubmits only the chunks with missing or unreadable frames.
#
#   slurm-convert.sh [--chunk-size K] [--partition P] [--cpus-per-task C] [--retries R]
#                    [--ari PATH] [--wait] -- CONVERT-OPTIONS... IN OUT
#
# The user's options are only ever passed on as arguments (stored NUL-separated in the run's
# state folder), never through a shell. See docs/farm.md, "Slurm: scripts/slurm-convert.sh".
set -euo pipefail

usage() {
  cat >&2 <<'TXT'
usage: slurm-convert.sh [--chunk-size K] [--partition P] [--cpus-per-task C] [--retries R]
                        [--ari PATH] [--wait] -- CONVERT-OPTIONS... IN OUT
  --chunk-size K     frames per array task (default 10)
  --partition P      Slurm partition (default: the cluster's default partition)
  --cpus-per-task C  cores booked per task, passed to ari as --threads (default 4)
  --retries R        times the verify job resubmits the chunks still missing (default 2)
  --ari PATH         the ari program (default: $ARI, beside this script, ../bin, then PATH)
  --wait             block until the last verify job ends; exit 0 only when every frame is there
TXT
  exit 2
}

die() { echo "slurm-convert: $*" >&2; exit 1; }

# Reads a NUL-separated file written by save_list into the array named $2.
load_list() { mapfile -d '' -t "$2" <"$1"; }
save_list() {
  local file=$1; shift
  printf '%s\0' "$@" >"$file.tmp" && mv -f "$file.tmp" "$file"
}
# Writes a one-line record whole (temporary name, then rename) so a reader never sees half.
save_record() { printf '%s\n' "$2" >"$1.tmp" && mv -f "$1.tmp" "$1"; }

find_ari() {
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  for candidate in "${ARI:-}" "$here/ari" "$here/../bin/ari" "$here/../build/release/bin/ari"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      realpath "$candidate"
      return
    fi
  done
  command -v ari || die "ari not found: give --ari PATH or put it on PATH"
}

# --- inside an array task -------------------------------------------------------------------
run_task() {
  local state=$1 settings convert
  load_list "$state/settings" settings
  load_list "$state/convert-args" convert
  exec "${settings[0]}" convert --jobs 1 --threads "${SLURM_CPUS_PER_TASK:-1}" --no-clobber \
    --chunk-size "${settings[2]}" --chunk "$SLURM_ARRAY_TASK_ID" "${convert[@]}"
}

# Submits the array over the chunks $3 (1-3,5) and the verify job of round $2 after it; prints
# the two job ids. Settings: ari, this script, chunk size, retries, partition, cpus per task.
submit_round() {
  local state=$1 round=$2 chunks=$3 settings common array verify
  load_list "$state/settings" settings
  common=(--parsable --chdir "$PWD" --cpus-per-task "${settings[5]}")
  [ -n "${settings[4]}" ] && common+=(--partition "${settings[4]}")
  array=$(sbatch "${common[@]}" --job-name ari-convert --array "$chunks" \
    --output "$state/logs/convert-%A_%a.out" "${settings[1]}" --run-task "$state")
  array=${array%%;*}
  verify=$(sbatch "${common[@]}" --job-name ari-verify --dependency "afterany:$array" \
    --output "$state/logs/verify-$round-%j.out" "${settings[1]}" --run-verify "$state" "$round")
  verify=${verify%%;*}
  save_record "$state/round-$round.jobs" "$array $verify"
  echo "$array $verify"
}

# --- inside a verify job --------------------------------------------------------------------
# --no-clobber keeps an output that exists, damaged or not: remove the regular files that the
# report $1 calls unreadable, so that their chunk writes them again.
remove_unreadable() {
  local line path
  while IFS= read -r line; do
    case $line in *": unreadable: "*) ;; *) continue ;; esac
    path=${line#* }
    path=${path%%: unreadable: *}
    if [ -f "$path" ] && [ ! -L "$path" ]; then
      rm -f -- "$path"
      echo "removed the unreadable $path"
    fi
  done <"$1"
}

run_verify() {
  local state=$1 round=$2 settings convert report status=0 redo ids
  load_list "$state/settings" settings
  load_list "$state/convert-args" convert
  report="$state/verify-$round.txt"
  "${settings[0]}" convert --verify --chunk-size "${settings[2]}" "${convert[@]}" >"$report" \
    || status=$?
  if [ "$status" -eq 0 ]; then
    save_record "$state/round-$round.result" "ok"
    echo "every frame is there"
    return 0
  fi
  cat "$report"
  redo=$(sed -n 's/^redo chunks: //p' "$report")
  if [ "$status" -ne 1 ] || [ -z "$redo" ]; then
    save_record "$state/round-$round.result" "error $status"
    echo "slurm-convert: verify failed with status $status" >&2
    return 1
  fi
  if [ "$round" -ge "${settings[3]}" ]; then
    save_record "$state/round-$round.result" "missing"
    echo "slurm-convert: frames still missing after ${settings[3]} resubmissions:" >&2
    grep -v '^redo chunks: ' "$report" >&2 || true
    return 1
  fi
  remove_unreadable "$report"
  ids=$(submit_round "$state" "$((round + 1))" "${redo// /,}")
  echo "resubmitted chunks $redo: jobs $ids"
  save_record "$state/round-$round.result" "next $((round + 1))"
}

# --- on the submitting machine --------------------------------------------------------------
# True while job $1 is pending, running or completing.
job_alive() { [ -n "$(squeue --noheader --jobs "$1" --states PD,CF,R,CG,S --format %i 2>/dev/null)" ]; }

# Follows the verify jobs round by round until one records the outcome.
wait_for_outcome() {
  local state=$1 round=0 verify result
  while :; do
    read -r _ verify <"$state/round-$round.jobs"
    while [ ! -f "$state/round-$round.result" ]; do
      if ! job_alive "$verify"; then
        sleep 1
        [ -f "$state/round-$round.result" ] && break
        die "verify job $verify ended without an outcome; see $state/logs"
      fi
      sleep 0.5
    done
    read -r result <"$state/round-$round.result"
    case $result in
      ok) echo "every frame is there"; return 0 ;;
      next\ *) round=${result#next }; echo "round $round: jobs $(cat "$state/round-$round.jobs")" ;;
      missing) grep -v '^redo chunks: ' "$state/verify-$round.txt" >&2; die "frames still missing" ;;
      *) die "verify failed ($result); see $state/logs" ;;
    esac
  done
}

submit() {
  local chunk_size=10 partition="" cpus=4 retries=2 ari="" wait=0
  while [ $# -gt 0 ]; do
    case $1 in
      --chunk-size) [ $# -ge 2 ] || usage; chunk_size=$2; shift 2 ;;
      --partition) [ $# -ge 2 ] || usage; partition=$2; shift 2 ;;
      --cpus-per-task) [ $# -ge 2 ] || usage; cpus=$2; shift 2 ;;
      --retries) [ $# -ge 2 ] || usage; retries=$2; shift 2 ;;
      --ari) [ $# -ge 2 ] || usage; ari=$2; shift 2 ;;
      --wait) wait=1; shift ;;
      --) shift; break ;;
      *) usage ;;
    esac
  done
  [ $# -ge 2 ] || usage
  for n in "$chunk_size" "$cpus" "$retries"; do
    [[ $n =~ ^[0-9]+$ ]] || usage
  done
  if [ "$chunk_size" -lt 1 ] || [ "$cpus" -lt 1 ]; then usage; fi
  [ -n "$ari" ] || ari=$(find_ari)
  ari=$(realpath "$ari")

  local out=${!#} chunks state
  chunks=$("$ari" convert --chunk-size "$chunk_size" --list-chunks "$@" | wc -l)
  [ "$chunks" -ge 1 ] || die "no frames to convert"
  mkdir -p "$(dirname "$out")"
  state=$(mktemp -d "$(realpath "$(dirname "$out")")/.slurm-convert-XXXXXX")
  mkdir "$state/logs"
  save_list "$state/settings" "$ari" "$(realpath "${BASH_SOURCE[0]}")" "$chunk_size" "$retries" \
    "$partition" "$cpus"
  save_list "$state/convert-args" "$@"

  local ids
  ids=$(submit_round "$state" 0 "1-$chunks")
  echo "state: $state"
  echo "round 0: jobs $ids ($chunks chunks of up to $chunk_size frames)"
  [ "$wait" -eq 1 ] || return 0
  wait_for_outcome "$state"
}

case ${1:-} in
  --run-task) run_task "$2" ;;
  --run-verify) run_verify "$2" "$3" ;;
  *) submit "$@" ;;
esac
