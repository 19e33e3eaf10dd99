#!/usr/bin/env bash
# The open raw developers that quality_check and highlight_check measure beside our decoder.
# Bench tools only: nothing in the build or CI needs them, and both checks skip a peer that is
# not installed. darktable reads the checks' DNG, RawTherapee the .ari (or the DNG), dcraw_emu
# (LibRaw) and dcraw the .ari.
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get install -y --no-install-recommends darktable rawtherapee libraw-bin dcraw
