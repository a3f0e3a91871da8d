#!/usr/bin/env bash
# Sets up everything (packages, build, data pack) and plays the show.
# Without a display the show runs on a virtual one (Xvfb), answering its
# questions itself, so this works on any machine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh run
cd build/data
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ../demo "$@"
fi
echo "No display: playing on a virtual screen (Xvfb)."
export DEMO_AUTO_ANSWER=yes
exec xvfb-run -a -s "-screen 0 1024x768x24" ../demo "$@"
