#!/usr/bin/env bash
# Frames per second of `ari convert` to each container's default movie codec (.mov ProRes 422 HQ,
# .mxf DNxHR HQX, .mp4 H.264 CRF 18) for a 48-frame 2880x1620 clip of `ari make --scene sample`
# frames at 23.976 fps, against decoding the same frames alone (`ari info --decode`, one frame
# after another on every thread) and decoding them with the review rendering written nowhere
# (`ari convert --review` to 8-bit PPM is the nearest whole process). Whole-process wall times,
# the median of RUNS runs; the machine may be shared.
#
#   bash bench/movie-speed.sh [BIN_DIR] [RUNS] [EXTRA CONVERT OPTIONS...]   (build/release/bin, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/bin}")
runs=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
frames=48
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/ari" make --scene sample --frames 1001-$((1000 + frames)) --fps 23.976 --timecode 01:00:00:00 \
  "$work/clip.####.ari" >/dev/null

median() {  # the median wall seconds of $runs runs of "$@"
  local times=()
  for _ in $(seq "$runs"); do
    rm -rf "$work"/out*
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) / 1e9 }')")
  done
  printf "%s\n" "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

row() {  # label, seconds
  awk -v l="$1" -v s="$2" -v n="$frames" 'BEGIN { printf "| %s | %.2f s | %.1f |\n", l, s, n / s }'
}

echo "| $frames frames of 2880x1620, $(nproc) threads | wall | frames/s |"
echo "|---|---|---|"
row "decode alone (ari info --decode)" "$(median "$bin/ari" info -q --decode "$work/clip.####.ari")"
row "decode + review rendering, 8-bit PPM files" "$(median "$bin/ari" convert -q --review -d uint8 "$@" "$work/clip.####.ari" "$work/out.####.ppm")"
for out in mov mxf mp4; do
  row "movie .$out (default codec)" "$(median "$bin/ari" convert -q "$@" "$work/clip.####.ari" "$work/out.$out")"
done
