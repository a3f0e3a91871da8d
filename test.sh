#!/usr/bin/env bash
# Sets up everything (packages, build with tests, data pack) and runs every test.
# GL and smoke tests run on a virtual display (Xvfb), so no screen is needed.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh test
export DEMO_AUTO_ANSWER=yes
jobs=$(nproc 2>/dev/null || echo 2)
exec xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build --output-on-failure -j "$jobs" "$@"
