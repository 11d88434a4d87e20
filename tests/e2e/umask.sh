#!/usr/bin/env bash
# Started under the loosest umask, the program and every library in it
# (the graphics library's shader cache, font and settings caches) make
# only files and folders of the user's alone: once the start center is
# drawn, nothing in the fresh home is open to group or others.
#
# Usage: umask.sh <quon executable>
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -u

exe=${1:?usage: umask.sh <quon executable>}
shots=
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

(umask 077 && mkdir -p "$work/home" "$work/run")
(
    umask 0
    exec env -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run" \
        "$exe" -LOG="$work/home/quon.log" >"$work/quon.out" 2>&1
) &
quon_pid=$!

start=$(wait_settled "quon") || fail "no window after the start"
wait_drawn "$start" || fail "the start center is not drawn"
open=$(find "$work/home" "$work/run" -mindepth 1 -perm /077 -printf '%m %P\n')
[ -z "$open" ] || fail "open to others under umask 0:
$open"
echo "made under umask 0, all the user's alone:"
find "$work/home" -mindepth 1 -printf '%m %P\n' | head -20
kill -TERM "$quon_pid"
wait_ended 60 || fail "the program did not end on SIGTERM"
wait "$quon_pid"
quon_pid=
echo "PASS"
