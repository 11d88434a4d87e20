#!/usr/bin/env bash
# Takes a picture of the whole X screen in DISPLAY (the virtual one of
# scripts/run.sh) as a PNG file: scripts/screenshot.sh [file.png]
set -euo pipefail
out=${1:-quon-$(date +%H%M%S).png}
if [ -z "${DISPLAY:-}" ]; then
  echo "DISPLAY ist nicht gesetzt; scripts/run.sh nennt den virtuellen Bildschirm." >&2
  exit 2
fi
if command -v import >/dev/null; then
  import -window root "$out"
else
  xwd -root -silent | convert xwd:- "$out"
fi
echo "$out"
