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
An OUT beginning with '-' comes after a second '--', as ari convert takes it: -- -- IN -OUT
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

# True when $1 is a program: an executable file, not a folder.
is_program() { [ -n "$1" ] && [ -f "$1" ] && [ -x "$1" ]; }

find_ari() {
  local here
  here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
  for candidate in "${ARI:-}" "$here/ari" "$here/../bin/ari" "$here/../build/release/bin/ari"; do
    if is_program "$candidate"; then
      realpath -- "$candidate"
      return
    fi
  done
  command -v ari || die "ari not found: give --ari PATH or put it on PATH"
}

# --- inside an array task -------------------------------------------------------------------
# Each job writes its own log (see submit_round): $1 the state folder, $2 the log's name.
log_to() { exec >>"$1/logs/$2" 2>&1; }

run_task() {
  local state=$1 settings convert
  log_to "$state" "convert-${SLURM_ARRAY_JOB_ID:-$SLURM_JOB_ID}_${SLURM_ARRAY_TASK_ID}.out"
  load_list "$state/settings" settings
  load_list "$state/convert-args" convert
  exec "${settings[0]}" convert --jobs 1 --threads "${SLURM_CPUS_PER_TASK:-1}" --no-clobber \
    --chunk-size "${settings[2]}" --chunk "$SLURM_ARRAY_TASK_ID" "${convert[@]}"
}

# Submits the array over the chunks $3 (1-3,5) and the verify job of round $2 after it; prints
# the two job ids. Settings: ari, this script, chunk size, retries, partition, cpus per task.
#
# sbatch reads --output as a pattern of its own (%j and %% are replaced; a backslash anywhere
# turns every pattern off and is dropped), and a doubled % or backslash cannot give each array
# task a name of its own once the path holds a backslash. So Slurm's output goes to /dev/null and
# each job writes its log itself, to a path given as an argument, never read as a pattern.
submit_round() {
  local state=$1 round=$2 chunks=$3 settings common array verify
  load_list "$state/settings" settings
  common=(--parsable --chdir "$PWD" --cpus-per-task "${settings[5]}" --output /dev/null)
  [ -n "${settings[4]}" ] && common+=(--partition "${settings[4]}")
  array=$(sbatch "${common[@]}" --job-name ari-convert --array "$chunks" \
    "${settings[1]}" --run-task "$state")
  array=${array%%;*}
  verify=$(sbatch "${common[@]}" --job-name ari-verify --dependency "afterany:$array" \
    "${settings[1]}" --run-verify "$state" "$round")
  verify=${verify%%;*}
  save_record "$state/round-$round.jobs" "$array $verify"
  echo "$array $verify"
}

# --- inside a verify job --------------------------------------------------------------------
# Reads the NUL-separated records of `ari convert --verify --print0` in $1 (CHUNK FRAME STATE
# PATH) into the arrays record_chunks, record_states and record_paths.
load_records() {
  local fields i
  mapfile -d '' -t fields <"$1"
  record_chunks=() record_states=() record_paths=()
  for ((i = 0; i + 3 < ${#fields[@]}; i += 4)); do
    record_chunks+=("${fields[i]}")
    record_states+=("${fields[i + 2]}")
    record_paths+=("${fields[i + 3]}")
  done
}

# A name beside $1 that says what it is and is free: NAME.unreadable, else NAME.unreadable.1 ...
# The file is linked there (a link never replaces a name) before its own name goes.
move_aside() {
  local path=$1 aside n=0
  while :; do
    aside="$path.unreadable"
    [ "$n" -eq 0 ] || aside+=".$n"
    if [ ! -e "$aside" ] && [ ! -L "$aside" ]; then
      if ln -T -- "$path" "$aside" 2>/dev/null; then
        rm -f -- "$path"
        printf 'moved the unreadable %s aside to %s\n' "$path" "$aside"
        return 0
      fi
      if [ ! -e "$aside" ] && [ ! -L "$aside" ]; then
        echo "slurm-convert: cannot move the unreadable $path aside to $aside" >&2
        return 1
      fi
    fi
    n=$((n + 1))
  done
}

# --no-clobber keeps an output that exists, damaged or not: the regular files the records call
# unreadable are moved aside, never deleted, so that their chunk writes them again.
move_unreadable_aside() {
  local i path
  for i in "${!record_paths[@]}"; do
    [ "${record_states[i]}" = unreadable ] || continue
    path=${record_paths[i]}
    if [ -f "$path" ] && [ ! -L "$path" ]; then move_aside "$path" || true; fi
  done
}

run_verify() {
  local state=$1 round=$2 settings convert report records status=0 redo ids
  log_to "$state" "verify-$round-$SLURM_JOB_ID.out"
  load_list "$state/settings" settings
  load_list "$state/convert-args" convert
  report="$state/verify-$round.txt"     # what a person reads
  records="$state/verify-$round.records"  # what this script reads
  "${settings[0]}" convert --verify --print0 --chunk-size "${settings[2]}" "${convert[@]}" >"$records" \
    2>"$report" || status=$?
  if [ "$status" -eq 0 ]; then
    save_record "$state/round-$round.result" "ok"
    echo "every frame is there"
    return 0
  fi
  cat "$report"
  load_records "$records"
  redo=$(printf '%s\n' "${record_chunks[@]}" | sort -n -u | tr '\n' ' ')
  redo=${redo% }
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
  move_unreadable_aside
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
  is_program "$ari" || die "--ari $ari: not an executable file"
  ari=$(realpath -- "$ari")

  local out=${!#} chunks state
  chunks=$("$ari" convert --chunk-size "$chunk_size" --list-chunks "$@" | wc -l)
  [ "$chunks" -ge 1 ] || die "no frames to convert"
  mkdir -p -- "$(dirname -- "$out")"
  state=$(mktemp -d "$(realpath -- "$(dirname -- "$out")")/.slurm-convert-XXXXXX")
  mkdir "$state/logs"
  save_list "$state/settings" "$ari" "$(realpath -- "${BASH_SOURCE[0]}")" "$chunk_size" "$retries" \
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
