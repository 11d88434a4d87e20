# Shared by the scripts of this folder: a virtual 1024x768 screen of its own
# (a free display from the range in e2e_displays), a work folder removed at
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

# A display of our own.
display=
for n in ${e2e_displays:-$(seq 140 199)}; do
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

