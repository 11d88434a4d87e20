#!/usr/bin/env bash
# A user's first road in the real program on a 1024x768 screen, worked with
# xdotool: start center, "Öffnen", "Musterfälle", the sample "Ledig"; Ansicht >
# Formulare shows its values; "Speichern unter" (Strg+Umschalt+S) under a new
# name, no password; Datei > Beenden. Started again: the recent file in the
# start center opens the case under its new name. The file on disk is read
# back by the case reader (quon_casedump).
#
# Usage: samplecase.sh <quon executable> <quon_casedump> [folder for screenshots]
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -u

exe=${1:?usage: samplecase.sh <quon executable> <quon_casedump> [screenshot folder]}
dump=${2:?usage: samplecase.sh <quon executable> <quon_casedump> [screenshot folder]}
shots=${3:-}
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/home"
start_program() { # log file name
    env -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work" \
        "$exe" -LOG="$work/$1" >>"$work/quon.out" 2>&1 &
    quon_pid=$!
}
quit_program() { # Datei > Beenden; the program ends with 0
    # Under load the menu may open late and miss the keys: try once more.
    for _ in 1 2; do
        xdotool mousemove 27 10 click 1
        sleep 1
        xdotool key Up Return                      # the last entry: Beenden
        for _ in $(seq 80); do alive || break; sleep 0.1; done
        alive || break
        xdotool key Escape Escape
    done
    alive && fail "the program did not end on Datei > Beenden"
    wait "$quon_pid"
    local rc=$?
    quon_pid=
    [ "$rc" -eq 0 ] || fail "exit code $rc after Datei > Beenden"
}
show_forms() { # Ansicht > Formulare
    xdotool mousemove 82 10 click 1
    sleep 0.7
    xdotool mousemove 115 34 click 1
    sleep 1
}
target="$work/home/Julia Hoffmann.quon"

# First start: the sample case from the start center's open dialog.
start_program quon.log
start=$(wait_settled "quon") || fail "no window after the start"
dialog=$(click_until "$start" 600 122 "öffnen") || fail "no open dialog"   # "Öffnen"
sleep 0.5
xdotool mousemove 144 122 click 1               # page "Musterfälle"
sleep 0.7
shot 1-musterfaelle
xdotool mousemove 420 170 click 1               # tile "Ledig"
wait_window "Musterfall - quon" >/dev/null || fail "the sample case did not open: $(windows)"
alive || fail "the program ended when the sample case was chosen"
show_forms
shot 2-musterfall-formulare
xdotool key ctrl+shift+s
wait_window "Speichern unter" >/dev/null || fail "no save-as dialog"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 15 "$target"
xdotool key Return
wait_window "Kennwortschutz" >/dev/null || fail "no password offer after save-as"
sleep 0.3
xdotool key Return                              # "Nein" is the default
wait_window "Julia Hoffmann - quon" >/dev/null || fail "the caption does not show the new name: $(windows)"
shot 3-gespeichert
# The caption may follow the new name before the last byte is on disk.
for _ in $(seq 100); do [ -f "$target" ] && break; sleep 0.1; done
[ -f "$target" ] || fail "no file written"
quit_program

# The file on disk, read back by the case reader: an ordinary case with the values.
"$dump" "$target" >"$work/dump1.txt" || fail "the case reader refused the file: $(cat "$work/dump1.txt")"
for line in "aa1_Vorname = U:Julia" "aa1_Name = U:Hoffmann" "Bruttoarbeitslohn = E:3840000" "steuerjahr = 2018"; do
    grep -qF -- "$line" "$work/dump1.txt" || fail "\"$line\" missing in the saved case: $(head -30 "$work/dump1.txt")"
done
grep -qE '^FileProperties/Musterfall = .*(1|true)$' "$work/dump1.txt" \
    && fail "the saved case still carries the sample mark"

# Second start: the recent file in the start center.
start_program quon2.log
wait_settled "quon" >/dev/null || fail "no window at the second start"
shot 4-zweiter-start
xdotool mousemove 120 600 click 1               # the recent-file tile
wait_window "Julia Hoffmann - quon" >/dev/null || fail "the recent file did not open: $(windows)"
show_forms
shot 5-wieder-geoeffnet
quit_program
"$dump" "$target" >"$work/dump2.txt" || fail "the case reader refused the file after the second run"
grep -qF "aa1_Vorname = U:Julia" "$work/dump2.txt" || fail "the values are gone after the second run"
echo "PASS"
