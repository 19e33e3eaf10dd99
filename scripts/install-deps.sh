#!/usr/bin/env bash
# Installs every build and test dependency from Debian packages. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-program-options-dev libboost-thread-dev libboost-dev
  libimath-dev libtbb-dev
  locales
  dcraw libraw-bin
  libopenimageio-dev openimageio-tools libopenexr-dev
  libopencolorio-dev opencolorio-tools
  libjpeg62-turbo-dev libtiff-dev libpng-dev zlib1g-dev
  libtiff-tools pngcheck
  ffmpeg libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  clang libclang-rt-14-dev
  dpkg-dev lintian
  python3-openimageio python3-numpy
  groff-base
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # fontconfig's first "monospace" on many desktops, without its spacing=mono: the burn-in's common case
  fonts-noto-mono
  slurmctld slurmd slurm-client munge
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# German and French locales, so the tests can show that attribute texts do not follow the locale.
for loc in de_DE.UTF-8 fr_FR.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc%%.*}\.utf-\?8$"; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    need_gen=1
  fi
done
if [ "${need_gen:-0}" = 1 ]; then
  ${SUDO:-} locale-gen >/dev/null
fi
