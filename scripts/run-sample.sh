#!/usr/bin/env bash
# The main job on the bundled sample: writes it with `ari make` (a natural-looking scene with a
# colour chart, 2880x1620, with camera, lens and clip metadata), shows what the reader reports
# about it, and converts it to an OpenEXR and a PNG that any viewer opens.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bin
out=build/sample
mkdir -p "$out"

"$bin/ari" make --scene sample --width 2880 --height 1620 "$out/sample.ari"
"$bin/ari" info -v "$out/sample.ari"
"$bin/ari" convert "$out/sample.ari" "$out/sample.exr"
"$bin/ari" convert --set colorspace=Video_ITU709 "$out/sample.ari" "$out/sample.png"
echo "wrote $out/sample.ari, $out/sample.exr (LogC, wide gamut) and $out/sample.png (Rec.709)"
