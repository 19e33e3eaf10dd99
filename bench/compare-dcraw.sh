#!/usr/bin/env bash
# Whole-process decodes of one 2880x1620 frame, side by side: `ari convert` to PPM (default
# settings, debayer mode 4, mode 0), `ari info --decode` (decode only, nothing written), and
# dcraw_emu -q 0 / 3 (AHD) / 11 (DHT) with -o 0 -4 on the same file. Each is run RUNS times; the
# best wall time counts (the machine is shared). Prints the times, dcraw_emu -q 3 / ari ratios and
# each command's peak resident memory (GNU time), beside the budget file + output planes + 64 MB.
#
#   bash bench/compare-dcraw.sh [BIN_DIR] [RUNS]     (BIN_DIR: build/bench/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bench/bin}")
runs=${2:-5}
command -v dcraw_emu >/dev/null || { echo "dcraw_emu not found (Debian: libraw-bin)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time not found (Debian: time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/ari" make --scene sample --width 2880 --height 1620 "$work/frame.ari" >/dev/null

# best wall seconds and peak RSS (kB) over $runs runs of "$@", run inside $work
measure() {
  local best="" rss=0
  for _ in $(seq "$runs"); do
    rm -f "$work"/out.ppm "$work"/frame.ari.ppm
    local start end t m
    start=$(date +%s%N)
    (cd "$work" && /usr/bin/time -f "%M" -o "$work/time.txt" "$@" >/dev/null 2>&1)
    end=$(date +%s%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) / 1e9 }')
    read -r m <"$work/time.txt"
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
    rss=$((m > rss ? m : rss))
  done
  echo "$best $rss"
}

declare -A seconds memory
labels=("ari convert (mode 5, default)" "ari convert (mode 4)" "ari convert (mode 0)" "ari info --decode (mode 5)"
        "ari info --decode (mode 4)" "dcraw_emu -q 0" "dcraw_emu -q 3 (AHD)" "dcraw_emu -q 11 (DHT)")
commands=("$bin/ari convert -q frame.ari out.ppm"
          "$bin/ari convert -q --set debayer=ADA_5_HW frame.ari out.ppm"
          "$bin/ari convert -q --set debayer=ADA_1_HW frame.ari out.ppm"
          "$bin/ari info --decode frame.ari"
          "$bin/ari info --decode --set debayer=ADA_5_HW frame.ari"
          "dcraw_emu -q 0 -o 0 -4 frame.ari"
          "dcraw_emu -q 3 -o 0 -4 frame.ari"
          "dcraw_emu -q 11 -o 0 -4 frame.ari")
for i in "${!labels[@]}"; do
  # shellcheck disable=SC2086 # the command lines are split on purpose
  read -r seconds[$i] memory[$i] < <(measure ${commands[$i]})
done

fileMB=$(awk -v b="$(stat -c %s "$work/frame.ari")" 'BEGIN { printf "%.1f", b / 1048576 }')
planesMB=$(awk 'BEGIN { printf "%.1f", 2880 * 1620 * 3 * 2 / 1048576 }')
printf "2880x1620, %s runs each, best wall time; file %s MB, 16-bit planes %s MB, budget %s MB\n" \
  "$runs" "$fileMB" "$planesMB" "$(awk -v f="$fileMB" -v p="$planesMB" 'BEGIN { printf "%.1f", f + p + 64 }')"
printf "%-32s %9s %12s %14s\n" "command" "seconds" "peak RSS MB" "AHD time / it"
ahd=${seconds[6]}
for i in "${!labels[@]}"; do
  printf "%-32s %9.3f %12.1f %14.2f\n" "${labels[$i]}" "${seconds[$i]}" \
    "$(awk -v k="${memory[$i]}" 'BEGIN { print k / 1024 }')" "$(awk -v a="$ahd" -v t="${seconds[$i]}" 'BEGIN { print a / t }')"
done
