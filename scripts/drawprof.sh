#!/usr/bin/env bash
# Where a scene's GL time goes: runs demo-capture --bench with a draw-call profiler
# preloaded (tools/drawprof) and prints, per call site, the CPU, calls and fragments
# of a frame, dearest first.
#
#   scripts/drawprof.sh [--rows N] DEMO-CAPTURE-OPTIONS...   e.g. --scene 5 --fps 5 --to 30
#
# GL is finished around every draw, so small draws look dearer than they are (the
# driver's threads no longer overlap them); large draws, their cost per fragment and
# the call counts are what to read. Linux only; uses build/ as it stands.
set -euo pipefail
cd "$(dirname "$0")/.."
rows=30
if [ "${1:-}" = --rows ]; then rows=${2:?}; shift 2; fi
[ $# -gt 0 ] || { sed -n '2,/^set -euo/p' "$0" | sed '$d'; exit 2; }
[ -x build/demo-capture ] && [ -d build/data ] || { echo "drawprof: build the show first (./run.sh or ./test.sh)" >&2; exit 1; }
mkdir -p build/drawprof
library=build/drawprof/libdrawprof.so
if [ ! -f "$library" ] || [ tools/drawprof/drawprof.cpp -nt "$library" ]; then
  # No sibling calls or inlining across the wrappers: the call site is a fixed number of frames up.
  g++ -std=c++17 -O1 -fno-optimize-sibling-calls -fno-omit-frame-pointer -shared -fPIC \
    tools/drawprof/drawprof.cpp -o "$library" -ldl -lGL
fi
profile=$PWD/build/drawprof/profile.txt
rm -f "$profile"
bench=$(cd build/data && DRAWPROF_OUT=$profile LD_PRELOAD=$PWD/../../$library \
  xvfb-run -a ../demo-capture --bench "$@" 2>/dev/null) || { echo "drawprof: the capture failed" >&2; exit 1; }
frames=$(awk '/^show / { print $2 }' <<<"$bench")
[ -s "$profile" ] && [ -n "$frames" ] || { echo "drawprof: no profile written" >&2; exit 1; }
python3 tools/drawprof/report.py "$profile" build/demo-capture "$frames" "$rows"
