#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (libFuzzer with ASan and UBSan,
# clang-14) in a build folder of their own, runs each on the reproducers of
# the faults found before (tests/fuzz/regressions/<target>/), then fuzzes
# each for a given time, a few at once, with a seed corpus written by the
# program's own writers and the files the program ships. A target is fuzzed
# as soon as it is built, while the next ones build.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# QUON_FUZZ_DIR: build folder (default build-fuzz/), QUON_JOBS: parallel
# build jobs (default 3), QUON_FUZZ_PARALLEL: targets fuzzed at once (default
# 3, one core each). Every crash found is kept in <build>/crashes/<target>/
# and belongs in tests/fuzz/regressions/ and the normal tests as a case of
# its own. The executions of each target stand in <build>/fuzz-summary.txt.
# CI does not fuzz; its normal build links every target as a plain program
# (tests/fuzz/fuzzdriver.cpp) and CTest plays the reproducers through them
# (label "fuzz"), so a target that no longer builds fails there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUON_FUZZ_DIR:-$root/build-fuzz}
jobs=${QUON_JOBS:-3}
parallel=${QUON_FUZZ_PARALLEL:-3}
seconds=${1:-60}
shift || true

all_targets=(fuzz_casefile fuzz_caseheader fuzz_rulesreader fuzz_expression fuzz_macrotext
             fuzz_backstagecommand fuzz_recentfiles fuzz_boxitem fuzz_categorize fuzz_literalmatcher
             fuzz_bankcsv fuzz_jsonreader fuzz_busframe fuzz_mvmessage fuzz_dialogpage fuzz_samplecaseconfig
             fuzz_aescrypt fuzz_imports fuzz_elsteranswer fuzz_dienst fuzz_portal fuzz_helpsearch
             fuzz_statementreader fuzz_eurlines fuzz_elsterxml fuzz_logbookxml fuzz_ustva fuzz_bookingrows
             fuzz_formularimport)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

# Only this script needs the compiler and its fuzzing runtime.
missing=()
for pkg in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g -O1"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUON_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
# The seeds first; each target is fuzzed as soon as it is built, so that the
# build of the large ones overlaps the fuzzing of the small ones.
cmake --build "$build" -j "$jobs" --target fuzz_seeds platform_resources

rules=$(find "$build" -name rules.bin -path '*platform/resources*' | head -n 1)
seeds="$build/seeds"
rm -rf "$seeds"
QUON_FUZZ_SOURCE="$root" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$build/tests/fuzz/fuzz_seeds" "$seeds" "$rules"
# Files the program ships are seeds as well.
mkdir -p "$seeds/samplecaseconfig" "$seeds/dialogpage"
cp "$root"/resources/samples/*.conf2018 "$seeds/samplecaseconfig/"
find "$root/resources/dialogs" -name '*.xml' | sort | head -n 60 | while read -r f; do
  cp "$f" "$seeds/dialogpage/$(basename "$(dirname "$f")")-$(basename "$f")"
done

export QT_QPA_PLATFORM=offscreen QUON_FUZZ_RULES="$rules"
# Qt keeps its singletons until exit: leaks are not what these runs look for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
status=0

# Each target keeps its options and data in a home of its own.
run_target() {
  local t=$1; shift
  local name=${t#fuzz_}
  mkdir -p "$build/home/$name"
  HOME="$build/home/$name" XDG_CONFIG_HOME="$build/home/$name/.config" XDG_DATA_HOME="$build/home/$name/.local/share" \
    XDG_RUNTIME_DIR="$build/home/$name/run" "$build/tests/fuzz/$t" "$@"
}

fuzz_one() {
  local t=$1
  local name=${t#fuzz_}
  local corpus="$build/corpus/$name" crashes="$build/crashes/$name"
  mkdir -p "$corpus" "$crashes" "$build/home/$name/run"
  chmod 700 "$build/home/$name/run"
  # The faults found before stay mended. The first input also pays for the
  # target's start-up, which on a busy machine under the sanitizers can take
  # several seconds: the replay looks for crashes, not for slowness.
  local dir="$root/tests/fuzz/regressions/$name"
  if [ -d "$dir" ]; then
    if run_target "$t" -timeout=60 -rss_limit_mb=2048 "$dir"/* > "$build/$t.regressions.log" 2>&1; then
      echo "== $t: $(ls "$dir" | wc -l) Fehlerfälle von früher bestanden" >&2
    else
      echo "!! $t: ein Fehlerfall von früher ist wieder da (Protokoll $build/$t.regressions.log)" >&2
      echo "$t FEHLER 0 Ausführungen in 0 s (Fehlerfall von früher)"
      return
    fi
  fi
  [ -d "$seeds/$name" ] && cp -n "$seeds/$name"/* "$corpus/" 2>/dev/null || true
  [ -d "$root/tests/fuzz/regressions/$name" ] && cp -n "$root/tests/fuzz/regressions/$name"/* "$corpus/" 2>/dev/null || true
  local started=$SECONDS result=ok
  run_target "$t" -max_total_time="$seconds" -max_len=1048576 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" > "$build/$t.log" 2>&1 || result=FEHLER
  local runs
  runs=$(grep -E "^stat::number_of_executed_units" "$build/$t.log" | awk '{print $2}' | tail -n 1)
  echo "$t $result ${runs:-0} Ausführungen in $((SECONDS - started)) s"
}
export -f fuzz_one run_target
export build root seeds seconds

summary="$build/fuzz-summary.txt"
rm -f "$build/unbuilt.txt"
echo "== $seconds s je Ziel, $parallel zugleich"
for t in "${targets[@]}"; do
  if cmake --build "$build" -j "$jobs" --target "$t" > "$build/$t.build.log" 2>&1; then
    echo "$t"
  else
    echo "!! $t baut nicht (Protokoll $build/$t.build.log)" >&2
    echo "$t" >> "$build/unbuilt.txt"
  fi
done | xargs -P "$parallel" -I{} bash -c 'fuzz_one {}' | tee "$summary"
if [ -s "$build/unbuilt.txt" ]; then
  status=1
fi
if grep -q " FEHLER " "$summary"; then
  grep " FEHLER " "$summary" | while read -r t _; do
    echo "!! $t fand einen Fehler: $build/crashes/${t#fuzz_} (Protokoll $build/$t.log)"
  done
  status=1
fi
exit $status
