#!/usr/bin/env bash
# Installs what is missing, builds and starts quon. Without a display it starts
# under a virtual X server and says how to look at it: a screenshot with
# scripts/screenshot.sh, or a VNC viewer on localhost when QUON_VNC=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${QUON_BUILD_DIR:-$root/build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/mainapp/quon" "$@"
fi

# A free display number for the virtual X server.
display=${QUON_DISPLAY:-}
if [ -z "$display" ]; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
fi
size=${QUON_SCREEN:-1280x800x24}
Xvfb "$display" -screen 0 "$size" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
vnc=
cleanup() {
  [ -n "$vnc" ] && kill "$vnc" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

echo "quon läuft auf dem virtuellen Bildschirm DISPLAY=$display ($size)."
echo "Bildschirmfoto: DISPLAY=$display $root/scripts/screenshot.sh bild.png"
if [ "${QUON_VNC:-0}" = "1" ]; then
  if command -v x11vnc >/dev/null; then
    x11vnc -display "$display" -localhost -nopw -forever -quiet -rfbport "${QUON_VNC_PORT:-5900}" >/dev/null 2>&1 &
    vnc=$!
    echo "VNC: ein Betrachter auf localhost:${QUON_VNC_PORT:-5900} zeigt das Programm (nur von diesem Rechner aus)."
  else
    echo "VNC: x11vnc ist nicht installiert (apt-get install x11vnc)."
  fi
fi
echo "Protokoll: ~/.local/share/quon/quon.log"
DISPLAY="$display" "$build/mainapp/quon" "$@"
