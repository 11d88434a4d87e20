# Shared by the scripts of this folder: a virtual 1024x768 screen of its own
# (a free display Xvfb picks), a work folder removed at
# the end, and xdotool helpers for the program's windows. Sourced after the
# script has set exe and shots.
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
    [ -s "$work/quon.out" ] && tail -20 "$work/quon.out"
    exit 1
}

# A display of our own. Xvfb picks a free number itself and writes it to fd 3
# once it takes connections: a number chosen here could be taken by a script
# started at the same time, and both programs would then share one screen.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 30))
until [ -s "$work/display" ] || [ $SECONDS -ge $deadline ] || ! kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -1 "$work/display")
[ "$(xdotool getdisplaygeometry 2>/dev/null)" = "1024 768" ] || fail "Xvfb did not start on $DISPLAY"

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
alive() { kill -0 "$quon_pid" 2>/dev/null; }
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
