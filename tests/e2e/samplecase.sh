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
quit_program() { # Datei > Beenden (the last entry); the program ends with 0
    open_menu 27 >/dev/null || fail "the Datei menu does not open"
    xdotool key Up Return
    wait_ended 60 || fail "the program did not end on Datei > Beenden"
    wait "$quon_pid"
    local rc=$?
    quon_pid=
    [ "$rc" -eq 0 ] || fail "exit code $rc after Datei > Beenden"
}
show_forms() { # Ansicht > Formulare (the first entry), in the main window (a line of windows)
    local before
    read -r _ mx my mw mh _ <<<"$1"
    wait_drawn "$1" || fail "the main window is not drawn"
    before=$(area_hash "$mx" "$my" "$mw" "$mh")
    open_menu 168 >/dev/null || fail "the Ansicht menu does not open"
    xdotool key Down Return
    wait_no_popup || fail "the Ansicht menu stays open"
    wait_drawn "$1" "$before" || fail "Ansicht > Formulare shows nothing new"
}
target="$work/home/Julia Hoffmann.quon"

# First start: the sample case from the start center's open dialog.
start_program quon.log
start=$(wait_settled "quon") || fail "no window after the start"
wait_drawn "$start" || fail "the start center is not drawn"
dialog=$(click_until "$start" 600 122 "öffnen") || fail "no open dialog"   # "Öffnen"
wait_drawn "$dialog" || fail "the open dialog is not drawn"
read -r _ dx dy dw dh _ <<<"$dialog"
page=$(area_hash "$dx" "$dy" "$dw" "$dh")
# The dialog is centred on the main window, which fills the screen's free
# area: its parts are reached from the dialog's own corner.
# The pages: "Computer", the cloud ("Tavirel", the service on this computer
# where no address is set), "Musterfälle".
xdotool mousemove $((dx + 72)) $((dy + 100)) click 1  # page "Musterfälle"
wait_drawn "$dialog" "$page" || fail "the page \"Musterfälle\" does not show"
shot 1-musterfaelle
xdotool mousemove $((dx + 348)) $((dy + 108)) click 1 # tile "Ledig"
main=$(wait_window "Musterfall - quon") || fail "the sample case did not open: $(windows)"
alive || fail "the program ended when the sample case was chosen"
wait_gone "öffnen" || fail "the open dialog stays after the sample case opened"
show_forms "$main"
shot 2-musterfall-formulare
xdotool key ctrl+shift+s
save=$(wait_window "Speichern unter") || fail "no save-as dialog"
wait_focus "$save" || fail "the save-as dialog does not take the keyboard"
xdotool key ctrl+a
xdotool type --delay 15 "$target"
xdotool key Return
ask=$(wait_window "Kennwortschutz") || fail "no password offer after save-as"
wait_focus "$ask" || fail "the password offer does not take the keyboard"
xdotool key Return                              # "Nein" is the default
wait_window "Julia Hoffmann - quon" >/dev/null || fail "the caption does not show the new name: $(windows)"
shot 3-gespeichert
# The caption may follow the new name before the last byte is on disk: the
# program writes the case under another name and renames it when done.
deadline=$((SECONDS + 30))
until [ -f "$target" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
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
start=$(wait_settled "quon") || fail "no window at the second start"
wait_drawn "$start" || fail "the start center is not drawn at the second start"
shot 4-zweiter-start
xdotool mousemove 120 600 click 1               # the recent-file tile
main=$(wait_window "Julia Hoffmann - quon") || fail "the recent file did not open: $(windows)"
show_forms "$main"
shot 5-wieder-geoeffnet
quit_program
"$dump" "$target" >"$work/dump2.txt" || fail "the case reader refused the file after the second run"
grep -qF "aa1_Vorname = U:Julia" "$work/dump2.txt" || fail "the values are gone after the second run"
echo "PASS"
