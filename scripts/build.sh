#!/usr/bin/env bash
# Configures and builds into build/ (or $QUON_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUON_BUILD_DIR:-$root/build}
jobs=${QUON_JOBS:-$(nproc)}
# ccache keys on paths relative to the checkout, so a fresh clone elsewhere
# (as CI makes) reuses what an earlier build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The tests and the main window's library use precompiled headers, which
# ccache caches only with these allowances.
# A whole build fills about 1.5 GB of cache; room for a few checkouts.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${QUON_BUILD_TYPE:-RelWithDebInfo}
fi
cmake --build "$build" -j "$jobs"
