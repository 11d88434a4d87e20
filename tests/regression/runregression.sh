#!/bin/bash
# One run of the regression gate:
#   runregression.sh <quon> <suite folder> <work folder> <run file>
# The run file holds one item a line: "arg <argument>" (a test switch),
# "case <file of the suite> [<name of the copy>]", "expect <text the log must hold>",
# "exit <code>" (default 0), "last <text the log's last line must hold>";
# empty lines and lines starting with # are skipped.
# The cases and the suite's Referenz/ are copied into the work folder, which
# also serves as home, config and data folder of the run.
set -u
quon=$1 suite=$2 work=$3 runfile=$4
args=() cases=() expects=() want=0 last=
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
        ''|'#'*) ;;
        'arg '*) args+=("${line#arg }") ;;
        'case '*) cases+=("${line#case }") ;;
        'expect '*) expects+=("${line#expect }") ;;
        'exit '*) want=${line#exit } ;;
        'last '*) last=${line#last } ;;
        *) echo "unbekannte Zeile in $runfile: $line" >&2; exit 2 ;;
    esac
done < "$runfile"

rm -rf "$work"
mkdir -p "$work/faelle" "$work/home" "$work/config" "$work/data"
paths=()
for c in "${cases[@]}"; do
    src=${c%% *} dst=${c#* }
    cp "$suite/$src" "$work/faelle/$dst" || exit 2
    paths+=("$work/faelle/$dst")
done
[ -d "$suite/Referenz" ] && cp -r "$suite/Referenz" "$work/faelle/"

log=$work/quon.log
QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
    timeout 100 "$quon" "${args[@]}" "-LOG=$log" "${paths[@]}" > "$work/ausgabe.txt" 2>&1
code=$?

problems=0
if [ "$code" != "$want" ]; then
    echo "quon endete mit $code, erwartet $want"
    problems=1
fi
for e in "${expects[@]}"; do
    if ! grep -qF -- "$e" "$log" 2>/dev/null; then
        echo "fehlt im Protokoll: $e"
        problems=1
    fi
done
if [ -n "$last" ] && ! grep -v '^[[:space:]]*$' "$log" 2>/dev/null | tail -n 1 | grep -qF -- "$last"; then
    echo "letzte Zeile des Protokolls ohne: $last"
    problems=1
fi
if [ $problems != 0 ]; then
    echo "--- Protokoll $log:"
    cat "$log" 2>/dev/null
    echo "--- Ausgabe:"
    cat "$work/ausgabe.txt"
    exit 1
fi
exit 0
