#!/usr/bin/env bash
# The whole-process speed table, each figure beside its target, on `ari make --scene sample`
# frames of 2880x1620 (wall times, the median of RUNS runs; the machine may be shared):
#   - `ari convert` of one frame to EXR (ACES half, zip) against the decode-only process
#     (`ari info --decode`) plus 1.5 x OpenEXR's own write of the same half RGB pixels with zip
#     on every hardware thread (exr_write_time, its best of RUNS);
#   - 24 frames to EXR zip as one task, --jobs 1 --threads N, against --jobs N --threads 1
#     (N the hardware threads), in frames per second;
#   - `ari convert` to 16-bit PPM (default debayer, and mode 4) against dcraw_emu -q 3 (AHD);
#   - one frame to 16-bit TIFF, PNG and DPX.
#
#   bash bench/speed-table.sh [BIN_DIR] [RUNS]     (BIN_DIR: build/bench/bin, RUNS: 5)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bench/bin}")
runs=${2:-5}
threads=$(nproc)
command -v dcraw_emu >/dev/null || { echo "dcraw_emu not found (Debian: libraw-bin)" >&2; exit 2; }
[ -x "$bin/exr_write_time" ] || { echo "$bin/exr_write_time not found: build the bench preset" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/ari" make --scene sample "$work/frame.ari" >/dev/null
"$bin/ari" make --scene sample --frames 1-24 "$work/shot.####.ari" >/dev/null

# The median wall seconds of $runs runs of "$@" in $work; outputs are removed before each run.
median() {
  local times=()
  for _ in $(seq "$runs"); do
    rm -rf "$work"/out* "$work"/frame.ari.ppm
    mkdir "$work/out"
    local start end
    start=$(date +%s%N)
    (cd "$work" && "$@" >/dev/null 2>&1)
    end=$(date +%s%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) / 1e9 }')")
  done
  printf "%s\n" "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

row() {  # label, figure, target, met (1 or 0)
  printf "%-56s %-22s %-34s %s\n" "$1" "$2" "$3" "$([ "$4" = 1 ] && echo met || echo "not met")"
}
ms() { awk -v s="$1" 'BEGIN { printf "%.0f ms", s * 1000 }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? 1 : 0 }'; }

ari="$bin/ari"
printf "2880x1620 sample frames, median of %s runs, %s hardware threads\n" "$runs" "$threads"
printf "%-56s %-22s %-34s %s\n" "whole process" "figure" "target" ""

exr=$(median "$ari" convert -q frame.ari out.exr)
decode=$(median "$ari" info --decode frame.ari)
"$ari" convert -q "$work/frame.ari" "$work/pixels.exr"
write=$("$bin/exr_write_time" "$work/pixels.exr" "$work/written.exr" "$threads" "$runs" | awk '{ print $3 / 1000 }')
budget=$(awk -v d="$decode" -v w="$write" 'BEGIN { print d + 1.5 * w }')
row "ari convert one frame to EXR zip" "$(ms "$exr")" "<= $(ms "$budget") ($(ms "$decode") + 1.5 x $(ms "$write"))" \
  "$(below "$exr" "$budget")"

one=$(median "$ari" convert -q --jobs 1 --threads "$threads" shot.####.ari out/o.####.exr)
many=$(median "$ari" convert -q --jobs "$threads" --threads 1 shot.####.ari out/o.####.exr)
ratio=$(awk -v a="$one" -v b="$many" 'BEGIN { printf "%.2f", b / a }')
row "24 frames to EXR, --jobs 1 --threads $threads" \
  "$(awk -v t="$one" 'BEGIN { printf "%.1f fps", 24 / t }') = $ratio x" \
  ">= 0.6 x --jobs $threads ($(awk -v t="$many" 'BEGIN { printf "%.1f fps", 24 / t }'))" "$(below 0.6 "$ratio")"

ahd=$(median dcraw_emu -q 3 -o 0 -4 frame.ari)
for mode in "default:5" "ADA_5_HW:10"; do
  name=${mode%%:*} target=${mode##*:}
  if [ "$name" = default ]; then t=$(median "$ari" convert -q frame.ari out.ppm)
  else t=$(median "$ari" convert -q --set debayer="$name" frame.ari out.ppm); fi
  speedup=$(awk -v a="$ahd" -v t="$t" 'BEGIN { printf "%.1f", a / t }')
  row "ari convert to 16-bit PPM ($name) vs dcraw_emu -q 3" "$(ms "$t") = ${speedup}x faster" \
    ">= ${target}x ($(ms "$ahd") / $target)" "$(below "$target" "$speedup")"
done

for format in tif png dpx; do
  t=$(median "$ari" convert -q -d uint16 frame.ari "out.$format")
  row "ari convert one frame to 16-bit ${format^^}" "$(ms "$t")" "<= 350 ms" "$(below "$t" 0.35)"
done
