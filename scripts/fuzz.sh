#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (libFuzzer with ASan and UBSan,
# clang-14) in a build folder of their own and runs each for a given time
# with a seed corpus written by the program's own writers.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# QUON_FUZZ_DIR: build folder (default build-fuzz/), QUON_JOBS: parallel jobs.
# Every crash found is kept in <build>/crashes/<target>/ and belongs in the
# normal tests as a case of its own. CI does not run this.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUON_FUZZ_DIR:-$root/build-fuzz}
jobs=${QUON_JOBS:-3}
seconds=${1:-60}
shift || true

all_targets=(fuzz_casefile fuzz_caseheader fuzz_rulesreader fuzz_expression fuzz_macrotext
             fuzz_backstagecommand fuzz_recentfiles fuzz_boxitem fuzz_categorize fuzz_literalmatcher)
# The bank statement readers and the exchange file of income-surplus lines.
all_targets+=(fuzz_statementreader fuzz_eurlines)
# TODO: the bounded JSON reader (jsonreader.*) and the message-bus frame
# parser get their targets once their entry points are public on this branch;
# each importer gets one as it lands.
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
cmake --build "$build" -j "$jobs" --target fuzz_seeds platform_resources "${targets[@]}"

rules=$(find "$build" -name rules.bin -path '*platform/resources*' | head -n 1)
seeds="$build/seeds"
rm -rf "$seeds"
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$build/tests/fuzz/fuzz_seeds" "$seeds" "$rules"

export QT_QPA_PLATFORM=offscreen QUON_FUZZ_RULES="$rules"
# Qt keeps its singletons until exit: leaks are not what these runs look for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
status=0
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  corpus="$build/corpus/$name"
  crashes="$build/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  [ -d "$seeds/$name" ] && cp -n "$seeds/$name"/* "$corpus/" 2>/dev/null || true
  [ "$name" = statementreader ] && cp -n "$root"/tests/platform/imports/fixtures/* "$corpus/" 2>/dev/null || true
  echo "== $t: $seconds s"
  if ! "$build/tests/fuzz/$t" -max_total_time="$seconds" -max_len=1048576 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" > "$build/$t.log" 2>&1; then
    echo "!! $t fand einen Fehler: $crashes (Protokoll $build/$t.log)"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$build/$t.log" || true
done
exit $status
