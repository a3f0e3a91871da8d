#!/usr/bin/env bash
# Plays the whole show under AddressSanitizer and UndefinedBehaviorSanitizer: a
# separate build in build-sanitize/, then demo-capture from 0 to the end at a low
# frame rate (default 4 fps) on a virtual display, timing frames instead of writing
# them. The scene hygiene checks (context, GL errors, stack depths) run after every
# scene. Fails on any sanitizer report, hygiene message or non-zero exit.
#
#   scripts/sanitize.sh [FPS]
set -euo pipefail
cd "$(dirname "$0")/.."
fps=${1:-4}
root=$(pwd)
scripts/setup.sh test >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Release -DDEMO_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-sanitize -j "$jobs" --target demo-capture
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
(cd build/data && DEMO_AUTO_ANSWER=yes \
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  xvfb-run -a -s "-screen 0 1024x768x24" ../../build-sanitize/demo-capture --fps "$fps" --bench) >"$log" 2>&1 ||
  status=$?
cat "$log"
if [ "$status" != 0 ]; then echo "sanitize: demo-capture ended with status $status"; exit 1; fi
if grep -Eq "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|demo(-capture)?: scene [0-9]+, frame" "$log"; then
  echo "sanitize: reports above"
  exit 1
fi
echo "sanitize: the whole show ran clean at $fps fps"
