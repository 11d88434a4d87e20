#!/usr/bin/env bash
# The program as a user meets it on a 1024x768 screen: it starts with the
# start center, which fits on the screen; "Öffnen" shows the open dialog,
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
[ "$(windows | wc -l)" -eq 1 ] || fail "more than the start center is visible: $(windows)"
start=$(windows | head -1)
read -r _ x y w h _ <<<"$start"
echo "start center: ${w}x${h} at $x,$y"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] \
    || fail "the start center does not fit on 1024x768: ${w}x${h} at $x,$y"
shot 1-startcenter

# "Öffnen" (the second action button of the right column), then "Abbrechen".
for round in 1 2; do
    click_in "$start" 600 122
    dialog=$(wait_window "öffnen") || fail "no open dialog after \"Öffnen\" (round $round)"
    sleep 0.5
    shot "2-opendialog-$round"
    read -r _ _ _ dw dh _ <<<"$dialog"
    click_in "$dialog" $((dw - 50)) $((dh - 23))
    sleep 1.5
    alive || fail "the program ended when the open dialog was cancelled (round $round)"
    windows | grep -qF "öffnen" && fail "the open dialog is still open after \"Abbrechen\""
    [ "$(windows | wc -l)" -eq 1 ] || fail "the start center is gone after \"Abbrechen\": $(windows)"
done
shot 3-after-cancel

# "Neu" (the first action button): the main window replaces the start center.
click_in "$start" 600 66
sleep 2
alive || fail "the program ended after \"Neu\""
main=$(windows | head -1)
[ "$(windows | wc -l)" -eq 1 ] || fail "after \"Neu\" more than one window: $(windows)"
[ "$(echo "$main" | cut -d' ' -f1)" != "$(echo "$start" | cut -d' ' -f1)" ] \
    || fail "the start center stays on top after \"Neu\""
shot 4-after-neu

# The user's end: SIGTERM closes the main window; the program ends with 0.
kill -TERM "$quon_pid"
for _ in $(seq 100); do alive || break; sleep 0.1; done
alive && fail "the program did not end on SIGTERM"
wait "$quon_pid"
rc=$?
quon_pid=
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
grep -q "kxCommonApplication: shutdownLocal" "$work/quon.log" || fail "no clean shutdown"
echo "PASS"
