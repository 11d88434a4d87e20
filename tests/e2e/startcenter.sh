#!/usr/bin/env bash
# The program as a user meets it on a 1024x768 screen: it starts with the
# start center, which fits on the screen and has not loaded the libraries
# of the commands not used yet; "Öffnen" shows the open dialog,
# "Abbrechen" closes it and the program keeps running; "Neu" leads into the
# main window; SIGTERM ends the program cleanly.
#
# Usage: startcenter.sh <quon executable> [folder for screenshots]
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -u

exe=${1:?usage: startcenter.sh <quon executable> [screenshot folder]}
shots=${2:-}
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/home"
env -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work" \
    "$exe" -LOG="$work/quon.log" >"$work/quon.out" 2>&1 &
quon_pid=$!

# The start center, alone and within the screen.
start=$(wait_settled "quon") || fail "no window after the start"
wait_drawn "$start" || fail "the start center is not drawn"
[ "$(windows | wc -l)" -eq 1 ] || fail "more than the start center is visible: $(windows)"
start=$(windows | head -1)
read -r start_id x y w h _ <<<"$start"
echo "start center: ${w}x${h} at $x,$y"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] \
    || fail "the start center does not fit on 1024x768: ${w}x${h} at $x,$y"
shot 1-startcenter

# The libraries only some commands need (PDF pages, bank statement files,
# the desktop's keychain) are loaded at their first use, not at the start.
for lib in libpoppler libaqbanking libgwenhywfar libqt5keychain; do
    ! grep -q "/$lib" "/proc/$quon_pid/maps" || fail "$lib is loaded at the start"
done

# "Öffnen" (the second action button of the right column), then "Abbrechen".
for round in 1 2; do
    click_in "$start" 600 122
    dialog=$(wait_window "öffnen") || fail "no open dialog after \"Öffnen\" (round $round)"
    wait_drawn "$dialog" || fail "the open dialog is not drawn (round $round)"
    shot "2-opendialog-$round"
    read -r _ _ _ dw dh _ <<<"$dialog"
    click_in "$dialog" $((dw - 50)) $((dh - 23))
    wait_gone "öffnen" || fail "the open dialog is still open after \"Abbrechen\" (round $round)"
    alive || fail "the program ended when the open dialog was cancelled (round $round)"
    [ "$(windows | wc -l)" -eq 1 ] || fail "the start center is gone after \"Abbrechen\": $(windows)"
    wait_drawn "$start" || fail "the start center is not drawn again after \"Abbrechen\" (round $round)"
done
shot 3-after-cancel

# "Neu" (the first action button): the main window replaces the start center.
click_in "$start" 600 66
deadline=$((SECONDS + 30))
until main=$(windows) && [ -n "$main" ] && [ "$(echo "$main" | wc -l)" -eq 1 ] && [ "${main%% *}" != "$start_id" ]; do
    alive || fail "the program ended after \"Neu\""
    [ $SECONDS -ge $deadline ] && fail "after \"Neu\" the main window does not replace the start center: $(windows)"
    sleep 0.1
done
wait_drawn "$main" || fail "the main window is not drawn after \"Neu\""
[ "$(windows | wc -l)" -eq 1 ] || fail "after \"Neu\" more than one window: $(windows)"
shot 4-after-neu

# The user's end: SIGTERM closes the main window; the program ends with 0.
kill -TERM "$quon_pid"
wait_ended 60 || fail "the program did not end on SIGTERM"
wait "$quon_pid"
rc=$?
quon_pid=
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
grep -q "kxCommonApplication: shutdownLocal" "$work/quon.log" || fail "no clean shutdown"
echo "PASS"
