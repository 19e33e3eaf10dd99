#!/usr/bin/env bash
# The open raw developers that quality_check and highlight_check measure beside our decoder.
# Bench tools only: nothing in the build or CI needs them, and both checks skip a peer that is
# not installed. darktable and RawTherapee read the checks' DNG, dcraw_emu (LibRaw) the .ari.
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get install -y --no-install-recommends darktable rawtherapee libraw-bin
