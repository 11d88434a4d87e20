#!/usr/bin/env bash
# Takes a picture of the whole X screen in DISPLAY (the virtual one of
# scripts/run.sh) as a PNG file: scripts/screenshot.sh [file.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUON_BUILD_DIR:-$root/build}
out=${1:-quon-$(date +%H%M%S).png}
if [ -z "${DISPLAY:-}" ]; then
  echo "DISPLAY ist nicht gesetzt; scripts/run.sh nennt den virtuellen Bildschirm." >&2
  exit 2
fi
tool="$build/tools/screenshot/quon_screenshot"
if [ ! -x "$tool" ]; then
  # Built with the program; scripts/run.sh has built it already.
  "$root/scripts/build.sh" >/dev/null
fi
"$tool" "$out"
echo "$out"
