#!/usr/bin/env bash
# Sets up everything (packages, build with tests, data pack) and runs every test.
# GL and smoke tests run on a virtual display (Xvfb), so no screen is needed.
#
#   ./test.sh            every test (benchmarks excluded)
#   ./test.sh --bench    the benchmarks only (ctest label "benchmark"), with their output
#   ./test.sh ARGS...    other arguments go to ctest (e.g. -R timeline)
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh test
export DEMO_AUTO_ANSWER=yes
jobs=$(nproc 2>/dev/null || echo 2)
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24")
if [ "${1:-}" = --bench ]; then
  shift
  exec "${xvfb[@]}" ctest --test-dir build -L benchmark --verbose "$@"
fi
exec "${xvfb[@]}" ctest --test-dir build -LE benchmark --output-on-failure -j "$jobs" "$@"
