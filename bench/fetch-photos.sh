#!/usr/bin/env bash
# Natural photographs for the quality check, from a Debian package's data files (scikit-image's
# sample images), unpacked into build/bench-data without installing the package.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=build/bench-data
mkdir -p "$dest"
if [ ! -d "$dest/skimage" ]; then
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get download python3-skimage >/dev/null)
  dpkg -x "$tmp"/python3-skimage_*.deb "$tmp/x"
  mkdir -p "$dest/skimage"
  cp "$tmp"/x/usr/lib/python3/dist-packages/skimage/data/{astronaut.png,chelsea.png,coffee.png,rocket.jpg,motorcycle_left.png} "$dest/skimage/" 2>/dev/null || true
  rm -rf "$tmp"
fi
ls "$dest"/skimage/*
