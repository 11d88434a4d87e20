#!/usr/bin/env bash
# A second instance started with another case file, in the real program on a
# 1024x768 screen, worked with xdotool. The first instance opens case A from
# its command line (its taxpayer's page shows), "Bravo" is typed after the
# first name and not saved. A second instance started with case B opens a
# window of its own for B; there "X" is typed after the first name and saved
# (Strg+S). The first instance still shows A; "Y" typed there and saved. Both
# end with Datei > Beenden. The files, read back by the case reader
# (quon_casedump), hold what was typed into their own window only.
#
# Usage: secondinstance.sh <quon executable> <quon_casedump> <case file> [folder for screenshots]
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -u

exe=${1:?usage: secondinstance.sh <quon executable> <quon_casedump> <case file> [screenshot folder]}
dump=${2:?usage: secondinstance.sh <quon executable> <quon_casedump> <case file> [screenshot folder]}
sample=${3:?usage: secondinstance.sh <quon executable> <quon_casedump> <case file> [screenshot folder]}
shots=${4:-}
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# The second instance ends with the first one's clean-up.
second_pid=
cleanup() {
    [ -n "$second_pid" ] && kill "$second_pid" 2>/dev/null
    [ -n "$quon_pid" ] && kill "$quon_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}

mkdir -p "$work/home"
case_a="$work/home/Anton A.quon"
case_b="$work/home/Berta B.quon"
cp "$sample" "$case_a" && cp "$sample" "$case_b" || fail "the sample case cannot be copied"

started=
start_program() { # case file, log file name; its process id goes to started
    env -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work" \
        "$exe" -LOG="$work/$2" "$1" >>"$work/quon.out" 2>&1 &
    started=$!
}
first_name() { # case file: the taxpayer's first name as the saved file holds it
    "$dump" "$1" 2>/dev/null | sed -n 's/^aa1_Vorname = U://p' | head -1
}
# Waits (30 s at most) until the saved file holds the first name.
wait_saved() { # case file, first name
    local deadline=$((SECONDS + 30))
    until [ "$(first_name "$1")" = "$2" ]; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.2
    done
}
# The user clicks into the first name on the taxpayer's page of the window (a
# line of windows), goes to its end and types the text; Return stores it.
type_first_name() { # window line, text
    read -r id _ <<<"$1"
    xdotool windowraise "$id"
    wait_drawn "$1" || fail "the window is not drawn"
    click_in "$1" 594 156
    wait_focus "$1" || fail "the window does not take the keyboard: $(windows)"
    xdotool key End
    xdotool type --delay 20 "$2"
    xdotool key Return
}
quit_window() { # window line, process id: Datei > Beenden (the last entry)
    read -r id _ <<<"$1"
    xdotool windowraise "$id"
    wait_drawn "$1" || fail "the window is not drawn before Datei > Beenden"
    click_in "$1" 27 10
    wait_popup 10 >/dev/null || fail "the Datei menu does not open"
    xdotool key Up Return
    local deadline=$((SECONDS + 60))
    while kill -0 "$2" 2>/dev/null; do
        [ $SECONDS -ge $deadline ] && fail "the program did not end on Datei > Beenden: $(windows)"
        sleep 0.1
    done
    wait "$2"
}

[ "$(first_name "$case_a")" = "Erika" ] || fail "the sample case has another first name: $(first_name "$case_a")"

# The first instance with case A, "Bravo" typed and not saved.
start_program "$case_a" quon-a.log
quon_pid=$started
first=$(wait_settled "Anton A - quon") || fail "case A did not open from the command line: $(windows)"
type_first_name "$first" Bravo
shot 1-erste-instanz

# The second instance with case B: a window of its own, the first one stays.
start_program "$case_b" quon-b.log
second_pid=$started
second=$(wait_settled "Berta B - quon") || fail "the second instance did not open case B: $(windows)"
read -r first_id _ <<<"$first"
read -r second_id _ <<<"$second"
[ "$first_id" != "$second_id" ] || fail "case B took the first instance's window"
[ "$(xdotool getwindowpid "$second_id" 2>/dev/null)" = "$second_pid" ] \
    || fail "the window of case B is not the second instance's"
kill -0 "$quon_pid" 2>/dev/null || fail "the first instance ended when the second one started"
windows | grep -qF "Anton A - quon" || fail "the first instance's window is gone: $(windows)"
type_first_name "$second" X
xdotool key ctrl+s
wait_saved "$case_b" "ErikaX" || fail "case B holds \"$(first_name "$case_b")\" after Strg+S in its window"
shot 2-zweite-instanz-gespeichert
# Nothing of the first instance's unsaved edit reached either file.
[ "$(first_name "$case_a")" = "Erika" ] || fail "case A holds \"$(first_name "$case_a")\" before it was saved"

# Back in the first instance: its page still edits case A.
type_first_name "$first" Y
xdotool key ctrl+s
wait_saved "$case_a" "ErikaBravoY" || fail "case A holds \"$(first_name "$case_a")\" after Strg+S in its window"
shot 3-erste-instanz-gespeichert
[ "$(first_name "$case_b")" = "ErikaX" ] || fail "case B holds \"$(first_name "$case_b")\" after case A was saved"

quit_window "$second" "$second_pid"
rc=$?
second_pid=
[ "$rc" -eq 0 ] || fail "the second instance ended with $rc"
quit_window "$first" "$quon_pid"
rc=$?
quon_pid=
[ "$rc" -eq 0 ] || fail "the first instance ended with $rc"

# What each file holds after both ended.
[ "$(first_name "$case_a")" = "ErikaBravoY" ] || fail "case A holds \"$(first_name "$case_a")\" at the end"
[ "$(first_name "$case_b")" = "ErikaX" ] || fail "case B holds \"$(first_name "$case_b")\" at the end"
echo "PASS"
