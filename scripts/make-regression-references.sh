#!/bin/bash
# Developer script: writes the cases of the regression suite (tests/regression)
# with tools/regressiongen and makes their missing references by running the
# program with "CreateReferenceIfNotExists". CI never runs this: it only
# compares against what is committed. Look at the new files in
# tests/regression/Referenz before committing them.
#   scripts/make-regression-references.sh [--cases] (--cases: write the cases anew; --calc, --search: see below)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
suite=$root/tests/regression
build=$root/build
[ -x "$build/mainapp/quon" ] || { echo "erst bauen: scripts/build.sh" >&2; exit 1; }
if [ "${1:-}" = "--cases" ]; then
    "$build/tools/regressiongen/quon_regressiongen" "$suite"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/data"
cases=()
for c in "$suite"/*.quon; do cases+=("$c"); done
# The first run writes what is missing and ends nonzero ("Bitte Test erneut laufen lassen").
QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
    "$build/mainapp/quon" -TEST=IO:convertProtokoll -IOTEST -SUBTEST=CreateReferenceIfNotExists \
    "-LOG=$work/quon.log" "${cases[@]}" || true
grep -F "Referenz-Datei automatisch erstellt" "$work/quon.log" || echo "keine neue Referenz"
# The exported documents beside the cases and the generated folder are not part of the suite.
rm -f "$suite"/*.proto
rm -rf "$suite/Generiert"

# --calc: the trees and form sets of tests/regression/calc, written anew
# from its cases (the changed copy is left out: it must differ).
if [ "${1:-}" = "--calc" ]; then
    calc=$suite/calc
    rm -rf "$calc/Referenz"
    for sub in Calculation.Prepare FormularPrepare; do
        QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
            "$build/mainapp/quon" "-TEST=IO:$sub" -IOTEST "-LOG=$work/calc.log" "$calc/ledig.quon" "$calc/zusammen.quon" || true
    done
    rm -rf "$calc/Generiert" "$calc"/*.formtest.lck
fi

# --due: the variable files of tests/regression/due, written anew from its
# cases (the changed copy is left out: it must differ).
if [ "${1:-}" = "--due" ]; then
    due=$suite/due
    rm -rf "$due/Referenz"
    QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
        "$build/mainapp/quon" -TEST=IO:DueIntelligencePrepare -IOTEST "-LOG=$work/due.log" "$due/ledig.quon" "$due/zusammen.quon" || true
    rm -rf "$due/Generiert"
fi

# --search: the search reference of ledig.quon, written by the main window's
# slot exportReferenzSearchResult on the case opened from the start center
# (the harness test's road with QUON_HELPSEARCH_CASE).
if [ "${1:-}" = "--search" ]; then
    QUON_HELPSEARCH_CASE=$suite/ledig.quon QT_QPA_PLATFORM=offscreen \
        "$build/tests/mainapp/harness/test_mainapp_harness" TestHelpSearchRoad referenceFromTheSlotThenTheTestMode
    rm -rf "$suite/Generiert"
fi

