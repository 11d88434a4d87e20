#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; says at the end how
# long the build and the tests took.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
started=$SECONDS
"$root/scripts/build.sh"
built=$SECONDS
build=${QUON_BUILD_DIR:-$root/build}
cd "$build"
# Most tests wait for other processes (the program, the stand-in services,
# a virtual screen) rather than compute, so twice as many as there are cores
# run at once.
jobs=${QUON_TEST_JOBS:-$(( $(nproc) * 2 ))}
rc=0
ctest --output-on-failure -j "$jobs" "$@" || rc=$?
took() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
echo "Bau: $(took $((built - started))), Tests: $(took $((SECONDS - built)))"
exit $rc
