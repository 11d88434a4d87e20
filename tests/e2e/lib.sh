# Shared by the scripts of this folder: a virtual 1024x768 screen of its own
# (a free display Xvfb picks), a work folder removed at
# the end, and xdotool helpers for the program's windows. Sourced after the
# script has set exe and shots.
for tool in Xvfb xdotool xwininfo python3; do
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
    [ -s "$work/quon.out" ] && tail -20 "$work/quon.out"
    exit 1
}

# A display of our own. Xvfb picks a free number itself and writes it to fd 3
# once it takes connections: a number chosen here could be taken by a script
# started at the same time, and both programs would then share one screen.
# Without -noreset the server starts afresh whenever its last client leaves
# (the look at its size below): a program connecting meanwhile is refused.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 30))
until [ -s "$work/display" ] || [ $SECONDS -ge $deadline ] || ! kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -1 "$work/display")
[ "$(xdotool getdisplaygeometry 2>/dev/null)" = "1024 768" ] || fail "Xvfb did not start on $DISPLAY"

screen_py="$(dirname "${BASH_SOURCE[0]}")/screen.py"
shot() {
    [ -n "$shots" ] || return 0
    mkdir -p "$shots"
    python3 "$screen_py" png "$shots/$1.png" || echo "no picture $1"
}

# The place of a window as "x y width height"; fails for a window that
# has gone meanwhile.
place() {
    local X= Y= WIDTH= HEIGHT=
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
    [ -n "$HEIGHT" ] && echo "$X $Y $WIDTH $HEIGHT"
}
# The visible windows, one "id x y width height name" a line.
windows() {
    local p
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        p=$(place "$w") || continue
        echo "$w $p $(xdotool getwindowname "$w" 2>/dev/null)"
    done
}
# Waits (up to $2 seconds, 30 by default) until a visible window's name
# contains the text; prints its line. Under load one look at the windows can
# take a second, so the budget is time, not a count of looks.
wait_window() {
    local deadline=$((SECONDS + ${2:-30})) line
    while :; do
        line=$(windows | grep -F -- "$1" | head -1)
        [ -n "$line" ] && { echo "$line"; return 0; }
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}
# Waits until the window named text stays the same (id and place) for 1.5 s;
# prints its line. At the start the main window shows for a moment before
# the start center takes its place: a click must not go by its place.
wait_settled() {
    local deadline=$((SECONDS + 30)) line seen= since=
    while [ $SECONDS -lt $deadline ]; do
        line=$(windows | grep -F -- "$1" | head -1)
        if [ -z "$line" ] || [ "$line" != "$seen" ]; then
            seen=$line
            since=$(date +%s%N)
        elif [ $(($(date +%s%N) - since)) -ge 1500000000 ]; then
            echo "$line"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# Waits (up to $2 seconds, 30 by default) until no visible window's name
# contains the text.
wait_gone() {
    local deadline=$((SECONDS + ${2:-30}))
    while windows | grep -qF -- "$1"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}
# A checksum of what a part of the screen shows: x y width height.
area_hash() { python3 "$screen_py" hash "$@" 2>/dev/null; }
# Waits (30 s at most) until what the window (a line of windows) shows has
# stayed the same for 0.5 s: it is drawn and takes clicks where its picture
# shows them. With a checksum as $2 it first waits until the window shows
# something else.
wait_drawn() { # window line [checksum before]
    read -r _ wx wy ww wh _ <<<"$1"
    python3 "$screen_py" settle "$wx" "$wy" "$ww" "$wh" ${2:+"$2"}
}
# The popup menus shown, one "id x y width height" a line: visible windows
# that bypass the window manager (they have no name of their own).
popups() {
    local p
    for w in $(xdotool search --onlyvisible --class . 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q "Override Redirect State: yes" || continue
        p=$(place "$w") || continue
        echo "$w $p"
    done
}
# Waits until a popup menu is shown and drawn; prints its line. A menu takes
# keys only once it is there: keys sent before go to the window below.
wait_popup() { # [seconds]
    local deadline=$((SECONDS + ${1:-30})) line
    while :; do
        line=$(popups | head -1)
        [ -n "$line" ] && wait_drawn "$line" && { echo "$line"; return 0; }
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}
wait_no_popup() {
    local deadline=$((SECONDS + 30))
    while [ -n "$(popups)" ]; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}
# Opens a menu of the menu bar with a click at x (the bar's row is y 10) and
# waits until it is shown; a click lost on a window not yet ready is made once
# more after a long wait.
open_menu() { # x
    xdotool mousemove "$1" 10 click 1
    wait_popup 10 && return 0
    xdotool key Escape
    wait_no_popup || return 1
    xdotool mousemove "$1" 10 click 1
    wait_popup
}
# Waits until the keyboard goes to the window (a line of windows): a dialog
# just shown may not have it yet, and typed keys would go elsewhere.
wait_focus() { # window line
    local deadline=$((SECONDS + 30)) id focus
    read -r id _ <<<"$1"
    while [ $SECONDS -lt $deadline ]; do
        focus=$(xdotool getwindowfocus 2>/dev/null)
        [ "$focus" = "$id" ] && return 0
        # The focus may sit in a child window of the dialog.
        [ -n "$focus" ] && xwininfo -id "$id" -tree 2>/dev/null | grep -qi "0x$(printf '%x' "$focus") " && return 0
        sleep 0.1
    done
    return 1
}
alive() { kill -0 "$quon_pid" 2>/dev/null; }
# Waits (up to $1 seconds) until the program has ended.
wait_ended() { # seconds
    local deadline=$((SECONDS + $1))
    while alive; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}
click_in() { # window line, x, y relative to the window
    read -r _ wx wy _ <<<"$1"
    xdotool mousemove $((wx + $2)) $((wy + $3)) click 1
}
# Clicks into a window just shown until a window named text comes (its line
# is printed): a freshly mapped window may not yet take the first click. A
# second click only after a long wait, so it cannot open a second window.
click_until() { # window line, x, y, text
    click_in "$1" "$2" "$3"
    wait_window "$4" 10 && return 0
    click_in "$1" "$2" "$3"
    wait_window "$4"
}
