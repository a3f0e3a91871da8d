#!/usr/bin/env bash
# The two deliverables on an X display, driven the way a person would: the title
# turns into the statistics line, Escape and the close box end the show, the
# dialog's Run and Quit work, and failures say so with a non-zero status. Start and
# stop cycles play the soundtrack through SDL's disk driver, so the sound's
# callback runs as on a machine with a sound card; a soundtrack that cannot be
# played is named and the show goes on.
set -u
fixed=$1
demo=$2
xdriver=$3
data=$4  # the data pack: the show runs from it, as ./run.sh runs it
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: skipped (./test.sh runs this under Xvfb)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$data" || exit 1
# Nobody answers message boxes here: questions get "yes" and nothing is shown.
export DEMO_AUTO_ANSWER=yes
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Presses a key (or clicks the close box) on window $2 of process $1 until the
# process has ended, at most $3 seconds; sets $status. Under load a single fake
# key can arrive before the window has the focus, so it is sent again.
until_exit() {
  local pid=$1 id=$2 limit=$3 action=$4
  for _ in $(seq 1 "$limit"); do
    if [ "$action" = close ]; then "$xdriver" close "$id"; else "$xdriver" key "$id" "$action"; fi
    wait_exit "$pid" 1
    [ "$status" != 124 ] && return
  done
}

# Waits up to $2 seconds for process $1 (a child of this shell); sets $status to
# its exit status, or 124 while it still runs.
wait_exit() {
  local pid=$1 limit=$(( $2 * 10 ))
  for _ in $(seq 1 "$limit"); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.1
  done
  status=124
}

# Ends a process that outlived its test.
stop() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

# Starts the show (the command after the first three words) with its stderr in $3,
# waits for its window and ends it with $1: Escape, close (the close box) or a
# signal's name. It must end with status 0; $2 names the case in a failure.
play_and_end() {
  local way=$1 label=$2 err=$3 pid line
  shift 3
  "$@" 2>"$err" &
  pid=$!
  if line=$("$xdriver" find "Time:" 60); then
    case $way in
      Escape | close) until_exit "$pid" "${line%% *}" 20 "$way" ;;
      *) kill -"$way" "$pid"; wait_exit "$pid" 20 ;;
    esac
    [ "$status" = 0 ] || { fail "$label: exit status $status: $(cat "$err")"; stop "$pid"; }
  else
    fail "$label: no window: $(cat "$err")"
    stop "$pid"
  fi
}

stats='^X: .{17}Y: .{17}Time:.{15}Fps:.{16}Aux:'

# ---- demo-fixed: statistics title, 800x600, Escape ends it with status 0
"$fixed" 2>"$work/fixed.err" &
pid=$!
if line=$("$xdriver" find "Time:" 60); then
  read -r id size title <<<"$line"
  [[ "$title" =~ $stats ]] || fail "title is not the statistics line: '$title'"
  [ "$size" = 800x600 ] || fail "demo-fixed window is $size, not 800x600"
  time1=$(sed -E 's/.*Time:([0-9.e+-]+).*/\1/' <<<"$title")
  sleep 1.5
  line2=$("$xdriver" find "Time:" 5)
  time2=$(sed -E 's/.*Time:([0-9.e+-]+).*/\1/' <<<"${line2#* * }")
  awk -v a="$time1" -v b="$time2" 'BEGIN { exit !(b > a) }' || fail "demo time does not advance ($time1 -> $time2)"
  until_exit "$pid" "$id" 20 Escape
  [ "$status" = 0 ] || { fail "Escape: exit status $status"; stop "$pid"; }
else
  fail "demo-fixed: no window with the statistics title: $(cat "$work/fixed.err")"
  stop "$pid"
fi
grep -q "Use Windowed Mode Instead?" "$work/fixed.err" || fail "the fullscreen question was not reported on stderr"

# ---- demo-fixed: the close box ends it with status 0
play_and_end close "close box" "$work/fixed2.err" "$fixed"

# ---- demo-fixed --size: the display's own size (the virtual screen's one mode,
# which the show then takes fullscreen), or a window of another size
screen=$("$xdriver" screen)
while read -r size window; do
  [ "$window" = screen ] && window=$screen
  "$fixed" --size "$size" 2>"$work/size.err" &
  pid=$!
  if line=$("$xdriver" find "Time:" 60); then
    read -r id got _ <<<"$line"
    [ "$got" = "$window" ] || fail "--size $size: the window is $got, not $window"
    until_exit "$pid" "$id" 20 Escape
    [ "$status" = 0 ] || { fail "--size $size: exit status $status"; stop "$pid"; }
  else
    fail "--size $size: no window: $(cat "$work/size.err")"
    stop "$pid"
  fi
done <<'SIZES'
native screen
1280x720 1280x720
SIZES

# ---- demo: Run with the dialog's defaults opens 640x480
"$demo" 2>"$work/demo.err" &
pid=$!
if line=$("$xdriver" find "Time:" 60); then
  read -r id size title <<<"$line"
  [ "$size" = 640x480 ] || fail "demo with the default choice is $size, not 640x480"
  until_exit "$pid" "$id" 20 Escape
  [ "$status" = 0 ] || { fail "demo Escape: exit status $status"; stop "$pid"; }
else
  fail "demo: no show window after Run: $(cat "$work/demo.err")"
  stop "$pid"
fi

# ---- demo: Quit in the dialog ends with status 0 and no window
DEMO_AUTO_ANSWER=no "$demo" 2>/dev/null &
pid=$!
wait_exit "$pid" 30
[ "$status" = 0 ] || { fail "dialog Quit: exit status $status"; stop "$pid"; }

# ---- refusing the windowed fallback ends the program with an error status
DEMO_AUTO_ANSWER=no "$fixed" 2>"$work/refused.err" &
pid=$!
wait_exit "$pid" 30
[ "$status" = 124 ] && stop "$pid"
[ "$status" = 1 ] || fail "refused fallback: exit status $status, not 1"
grep -q "^ERROR: Program Will Now Close.$" "$work/refused.err" || fail "refused fallback: no 'Program Will Now Close.' on stderr"

# ---- no window system: the message box text on stderr and status 1
SDL_VIDEODRIVER=no-such-driver "$fixed" 2>"$work/novideo.err" &
pid=$!
wait_exit "$pid" 30
[ "$status" = 124 ] && stop "$pid"
[ "$status" = 1 ] || fail "no video: exit status $status, not 1"
grep -q "^ERROR: Failed To Register The Window Class. (no-such-driver not available)$" "$work/novideo.err" ||
  fail "no video: message or its cause missing: $(cat "$work/novideo.err")"

# ---- no screen at all: the same, instead of a show nobody can see
env -u DISPLAY -u WAYLAND_DISPLAY "$fixed" 2>"$work/noscreen.err" &
pid=$!
wait_exit "$pid" 30
[ "$status" = 124 ] && stop "$pid"
[ "$status" = 1 ] || fail "no screen: exit status $status, not 1"
grep -q "^ERROR: Failed To Register The Window Class. (no display: neither DISPLAY nor WAYLAND_DISPLAY is set)$" \
  "$work/noscreen.err" || fail "no screen: message or its cause missing: $(cat "$work/noscreen.err")"

# ---- a missing data file ends the show with an error status and names the file
# (a folder with textures/ and meshes/ holds the pack, files missing or not)
mkdir -p "$work/nodata/textures" "$work/nodata/meshes"
(cd "$work/nodata" && exec "$fixed") 2>"$work/nodata.err" &
pid=$!
wait_exit "$pid" 30
[ "$status" = 124 ] && stop "$pid"
[ "$status" != 0 ] && [ "$status" != 124 ] || fail "missing data: exit status $status"
grep -q "textures/loading.jpg" "$work/nodata.err" || fail "missing data: the file is not named: $(cat "$work/nodata.err")"

# ---- start and stop with the sound playing: every way out ends with status 0
# (started with Ctrl-C at its default, as at a terminal, not ignored as in a
# script's background job)
export SDL_DISKAUDIOFILE=/dev/null
for way in Escape TERM close INT Escape TERM; do
  play_and_end "$way" "sound playing, $way" "$work/cycle.err" env --default-signal=INT SDL_AUDIODRIVER=disk "$fixed"
done

# ---- a soundtrack that cannot be played, or is cut short: one line naming it, and
# the show plays
# A copy of the data pack with the soundtrack replaced.
mkdir -p "$work/pack/meshes"
ln -s "$data/textures" "$work/pack/textures"
for f in "$data"/meshes/*; do ln -s "$f" "$work/pack/meshes/"; done
soundtrack=meshes/Brennic-Tidewater.ogg
while IFS='|' read -r kind says; do
  rm -f "$work/pack/$soundtrack"
  case $kind in
    fifo) mkfifo "$work/pack/$soundtrack" ;;
    empty) : >"$work/pack/$soundtrack" ;;
    text) echo "not a sound" >"$work/pack/$soundtrack" ;;
    cut) head -c 1000000 "$data/$soundtrack" >"$work/pack/$soundtrack" ;;
  esac
  play_and_end Escape "$kind soundtrack" "$work/sound.err" env -C "$work/pack" SDL_AUDIODRIVER=disk "$fixed"
  grep -Eq "^demo-fixed: soundtrack $soundtrack: $says$" "$work/sound.err" ||
    fail "$kind soundtrack: not said: $(cat "$work/sound.err")"
done <<'CASES'
missing|cannot open, the show plays in silence
fifo|not a regular file, the show plays in silence
empty|the file is empty, the show plays in silence
text|not an Ogg Vorbis file, the show plays in silence
cut|the file ends early, after [0-9.]+ s of sound; the rest of the show plays in silence
CASES

if [ "$failures" -gt 0 ]; then
  echo "$failures smoke check(s) failed"
  exit 1
fi
echo "smoke checks passed"
