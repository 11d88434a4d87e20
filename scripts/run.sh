#!/usr/bin/env bash
# Installs what is missing, builds and starts quon. Without a display it starts
# under a virtual X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${QUON_BUILD_DIR:-$root/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$build/mainapp/quon" "$@"
fi
exec "$build/mainapp/quon" "$@"
