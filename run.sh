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
echo "No display: the show plays unseen on a virtual screen for about five minutes (314 s; Ctrl-C ends it); to watch it, record it instead: cd build/data && ../demo-capture --video ~/tidewater.mp4"

# The virtual screen runs in a session of its own, so Ctrl-C in this terminal
# reaches the show (which then ends cleanly) and not the X server under it. It
# takes the first free display number itself and admits only clients holding a
# fresh cookie.
auth=$(mktemp)
xserver=
cleanup() {
  [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
  rm -f "$auth" "$auth.display" "$auth.log"
}
trap cleanup EXIT
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server loads every cookie in the file whatever its display number; the
# client's entry is added once the number is known.
xauth -q -f "$auth" add :0 . "$cookie"
mkfifo "$auth.display"
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -auth "$auth" \
  3>"$auth.display" >/dev/null 2>"$auth.log" &
xserver=$!
number=
read -r -t 30 number <"$auth.display" || true
if [ -z "$number" ]; then
  echo "The virtual screen (Xvfb) did not start:" >&2
  cat "$auth.log" >&2
  rm -f "$auth.log"
  exit 1
fi
rm -f "$auth.log"
xauth -q -f "$auth" add ":$number" . "$cookie"
export DISPLAY=":$number" XAUTHORITY="$auth" DEMO_AUTO_ANSWER=yes
# Not exec: this shell stays to take the X server down after the show.
status=0
../demo "$@" || status=$?
exit "$status"
