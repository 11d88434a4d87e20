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
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=
quon_pid=
cleanup() {
    [ -n "$quon_pid" ] && kill "$quon_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$work/quon.log" ] && grep -v DEBUG "$work/quon.log" | tail -20
    exit 1
}

# A display of our own.
display=
for n in $(seq 140 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=:$n
        break
    fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done
[ "$(xdotool getdisplaygeometry 2>/dev/null)" = "1024 768" ] || fail "Xvfb did not start on $display"

shot() {
    [ -n "$shots" ] && command -v import >/dev/null 2>&1 || return 0
    mkdir -p "$shots"
    import -window root "$shots/$1.png"
}

# The visible windows, one "id x y width height name" a line.
windows() {
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        echo "$w $X $Y $WIDTH $HEIGHT $(xdotool getwindowname "$w")"
    done
}
# Waits until a visible window's name contains the text; prints its line.
wait_window() {
    for _ in $(seq 100); do
        line=$(windows | grep -F -- "$1" | head -1)
        [ -n "$line" ] && { echo "$line"; return 0; }
        sleep 0.1
    done
    return 1
}
alive() { kill -0 "$quon_pid" 2>/dev/null; }
click_in() { # window line, x, y relative to the window
    read -r _ wx wy _ <<<"$1"
    xdotool mousemove $((wx + $2)) $((wy + $3)) click 1
}

mkdir -p "$work/home"
env -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work" \
    "$exe" -LOG="$work/quon.log" >"$work/quon.out" 2>&1 &
quon_pid=$!

# The start center, alone and within the screen.
start=$(wait_window "quon") || fail "no window after the start"
sleep 1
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
