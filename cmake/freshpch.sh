#!/bin/sh
# Runs one compile (the compiler cache and the compiler follow as arguments).
# A precompiled header is made afresh: with the old .gch still beside the
# header, GCC reads it while making the new one, so that the new one carries
# the once-only marks of the old build's files (a header reached by a second
# path is then read twice) and the compiler cache keys the new one on the old
# one's bytes (a clone would never find it).
out=
prev=
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then
    out=$arg
  fi
  prev=$arg
done
case "$out" in
  *.gch) rm -f "$out" ;;
esac
exec "$@"
