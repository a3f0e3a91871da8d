#!/usr/bin/env bash
# The Windows programs under Wine, on the same virtual display and Mesa as the Linux
# build. Wine finds no sound device here, so the silent fallback is what plays.
#
#   wine.sh prefix PREFIX                                  a fresh Wine prefix (once per run)
#   wine.sh show PREFIX WINBUILD XDRIVER WINDRIVER DATA    demo.exe and demo-fixed.exe, driven as
#                                                          a person would: Escape, close box, dialog,
#                                                          minimising, message boxes read and pressed
#   wine.sh capture PREFIX WINBUILD CAPTURE PNGDIFF DATA   demo-capture.exe's frames against the
#                                                          Linux build's frames of the same moments
set -u
mode=$1
export WINEPREFIX=$2
export WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
export DEMO_AUTO_ANSWER=yes

command -v wine >/dev/null || { echo "wine is not installed (scripts/setup.sh test installs it): skipped"; exit 77; }
if [ "$mode" != prefix ]; then
  for p in demo.exe demo-fixed.exe demo-capture.exe; do
    [ -f "$3/$p" ] || { echo "no $3/$p (scripts/build-windows.sh makes it): skipped"; exit 77; }
  done
  [ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix at $WINEPREFIX (test windows.wine_prefix): skipped"; exit 77; }
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: skipped (./test.sh runs this under Xvfb)"
  exit 77
fi

work=$(mktemp -d)
# The prefix's server ends with the test, not seconds later on a display that is gone.
trap 'wineserver -w 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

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
stop() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

case $mode in
# ---- prefix ---------------------------------------------------------------------------
prefix)
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wine wineboot -i >"$work/boot.log" 2>&1
  wineserver -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "FAILED: no prefix made: $(tail -n 5 "$work/boot.log")"; exit 1; }
  echo "Wine prefix in $WINEPREFIX"
  ;;

# ---- show -----------------------------------------------------------------------------
show)
  build=$(cd "$3" && pwd) xdriver=$4 windriver=$5 data=$6
  [ -f "$windriver" ] || { echo "no $windriver (the build makes it with mingw-w64): skipped"; exit 77; }
  # Its own display, so no window of another test can be taken for the show's.
  if [ -z "${WINE_SHOW_DISPLAY:-}" ]; then
    exec env WINE_SHOW_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
  fi
  cd "$data" || exit 1

  # Starts $3... with stderr in $2, waits for the statistics title, checks the size
  # ($1) and ends it with Escape or the close box ($4 in the environment: way).
  play() {
    local size=$1 err=$2 way=$3 label=$4 pid line
    shift 4
    "$@" 2>"$err" &
    pid=$!
    if ! line=$("$xdriver" find "Time:" 90); then
      fail "$label: no window with the statistics title: $(grep -v '^ALSA' "$err")"
      stop "$pid"
      return
    fi
    read -r id got _ <<<"$line"
    [ "$got" = "$size" ] || fail "$label: window is $got, not $size"
    for _ in $(seq 1 20); do
      if [ "$way" = close ]; then "$xdriver" close "$id"; else "$xdriver" key "$id" Escape; fi
      wait_exit "$pid" 1
      [ "$status" != 124 ] && break
    done
    [ "$status" = 0 ] || { fail "$label: exit status $status"; stop "$pid"; }
    # Lines on Windows end in CR LF.
    tr -d '\r' <"$err" | grep -Eq "^demo(-fixed)?: no audio device, the soundtrack plays silently$" ||
      fail "$label: the silent fallback was not said: $(grep -v '^ALSA' "$err")"
    # Each tear-down step's result is checked (the device context's too); none fails.
    ! grep -q "^SHUTDOWN ERROR" "$err" || fail "$label: $(grep "^SHUTDOWN ERROR" "$err")"
  }

  play 800x600 "$work/fixed.err" Escape "demo-fixed.exe, Escape" wine "$build/demo-fixed.exe"
  play 800x600 "$work/close.err" close "demo-fixed.exe, close box" wine "$build/demo-fixed.exe"
  play 640x480 "$work/demo.err" Escape "demo.exe, Run in the dialog" wine "$build/demo.exe"

  # Quit in the dialog: status 0 and no show.
  DEMO_AUTO_ANSWER=no wine "$build/demo.exe" 2>"$work/quit.err" &
  pid=$!
  wait_exit "$pid" 60
  [ "$status" = 124 ] && stop "$pid"
  [ "$status" = 0 ] || fail "demo.exe, Quit in the dialog: exit status $status"

  # A missing picture: status 1 and the line naming it.
  mkdir -p "$work/empty/textures" "$work/empty/meshes"
  (cd "$work/empty" && exec wine "$build/demo-fixed.exe") 2>"$work/nodata.err" &
  pid=$!
  wait_exit "$pid" 60
  [ "$status" = 124 ] && stop "$pid"
  [ "$status" = 1 ] || fail "missing picture: exit status $status, not 1"
  grep -q "textures/loading.jpg" "$work/nodata.err" ||
    fail "missing picture: not named: $(grep -v '^ALSA' "$work/nodata.err")"
  # What a console gets, less the boxes (shown as boxes) and Wine's own lines.
  said=$(tr -d '\r' <"$work/nodata.err" | grep -v -e '^ALSA' -e '^Kestro GL: ')

  # Started as the desktop starts a program, with no standard streams and nobody
  # answering for the user: the fullscreen question is asked (Wine refuses the mode
  # on this virtual screen) and answered Yes; then a failure shows its words in one
  # box and the status stays, and a show that ends well shows none (its note about
  # the silent soundtrack is for a console). start runs a program in the program's
  # own folder unless told which.
  nobody() {
    env -u DEMO_AUTO_ANSWER wine start /wait /d "$(winepath -w "$1" 2>/dev/null)" /unix "$build/demo-fixed.exe"
  }
  windows() { wine "$windriver" "$@" 2>>"$work/windriver.err"; }
  answer_windowed() {
    windows text "Kestro GL" 60 >/dev/null && windows press "Kestro GL" 6 ||
      fail "$1: no fullscreen question to answer"
  }

  nobody "$work/empty" &
  pid=$!
  answer_windowed "missing picture, no console"
  if box=$(windows text ERROR 60); then
    box=$(printf '%s' "$box" | tr -d '\r')
    [ "$box" = "$said" ] || fail "missing picture, no console: the box says '$box', the console '$said'"
    windows press ERROR 1
  else
    fail "missing picture, no console: no box"
  fi
  wait_exit "$pid" 30
  [ "$status" = 124 ] && stop "$pid"
  [ "$status" = 1 ] || fail "missing picture, no console: exit status $status, not 1"

  nobody "$data" &
  pid=$!
  answer_windowed "a run ended by the close box, no console"
  if line=$("$xdriver" find "Time:" 90); then
    read -r id _ <<<"$line"
    # The close box, which no box shown afterwards can take for its own (a key can).
    for _ in $(seq 1 20); do
      "$xdriver" close "$id"
      "$xdriver" gone "$id" 1 && break
    done
    wait_exit "$pid" 10
    if [ "$status" = 124 ] && box=$(windows text ERROR 1); then
      fail "a run ended by the close box, no console: a box at its end: $box"
      windows press ERROR 1
    fi
    [ "$status" = 0 ] || fail "a run ended by the close box, no console: exit status $status"
  else
    fail "a run ended by the close box, no console: no window with the statistics title"
  fi
  stop "$pid"

  # Minimised, the show pauses: the title it writes every frame holds still. Restored,
  # it plays on. The music runs on meanwhile.
  wine "$build/demo-fixed.exe" 2>"$work/minimise.err" &
  pid=$!
  if line=$("$xdriver" find "Time:" 90); then
    read -r id _ <<<"$line"
    before=$(windows title "Time:")
    sleep 1
    playing=$(windows title "Time:")
    [ "$before" != "$playing" ] || fail "minimise: the show did not play before ('$playing')"
    windows minimise "Time:"
    sleep 1
    paused=$(windows title "Time:")
    sleep 2
    still=$(windows title "Time:")
    [ "$paused" = "$still" ] || fail "minimise: the show played on while minimised ('$paused', then '$still')"
    windows restore "Time:"
    again=$still
    for _ in $(seq 1 20); do
      again=$(windows title "Time:")
      [ "$again" != "$still" ] && break
      sleep 0.5
    done
    [ "$again" != "$still" ] || fail "minimise: the show did not play on once restored ('$again')"
    for _ in $(seq 1 20); do
      "$xdriver" key "$id" Escape
      wait_exit "$pid" 1
      [ "$status" != 124 ] && break
    done
    [ "$status" = 0 ] || fail "minimise: exit status $status"
  else
    fail "minimise: no window with the statistics title: $(grep -v '^ALSA' "$work/minimise.err")"
  fi
  stop "$pid"
  ;;

# ---- capture --------------------------------------------------------------------------
capture)
  build=$(cd "$3" && pwd) capture=$4 pngdiff=$5 data=$6
  cd "$data" || exit 1
  identical=0
  # Scenes with each kind of offscreen pass: read-back and blur (0), 512 copy (1),
  # 32x32 copy (4), copy and 128 read-back (6), and a window-only scene (10).
  while read -r scene at; do
    args=(--scene "$scene" --fps 2 --at "$at")
    label="scene $scene at $at s"
    wine "$build/demo-capture.exe" "${args[@]}" --out "$work/win$scene" >/dev/null 2>"$work/win.err"
    status=$?
    if [ "$status" != 0 ]; then
      fail "$label: demo-capture.exe failed (exit status $status): $(grep -v '^ALSA' "$work/win.err" | tail -n 3)"
      continue
    fi
    if ! "$capture" "${args[@]}" --out "$work/linux$scene" >/dev/null 2>"$work/linux.err"; then
      fail "$label: the Linux demo-capture failed: $(tail -n 3 "$work/linux.err")"
      continue
    fi
    windows=$(ls "$work/win$scene"/frame-*.png) linux=$(ls "$work/linux$scene"/frame-*.png)
    [ "$(basename "$windows")" = "$(basename "$linux")" ] || { fail "$label: different frames written"; continue; }
    # The same pixels where the two builds' arithmetic agrees to the bit; else the
    # picture tests' tolerance (the two C libraries' sin, pow and exp may differ in
    # the last bit, which can move an edge pixel).
    if "$pngdiff" same "$linux" "$windows" >"$work/same.txt"; then
      echo "$label: the same pixels as the Linux build"
      identical=$((identical + 1))
    elif "$pngdiff" compare "$linux" "$windows" "$work/diff$scene.png" >"$work/compare.txt"; then
      echo "$label: within the picture tests' tolerance ($(cat "$work/same.txt"))"
    else
      cp "$windows" "/tmp/wine-scene$scene.png" 2>/dev/null
      fail "$label: differs from the Linux frame: $(cat "$work/same.txt" "$work/compare.txt")"
    fi
  done <<'MOMENTS'
0 6
1 10.5
4 9
6 4
10 2.5
MOMENTS
  echo "$identical of 5 moments pixel for pixel the same as Linux's"

  # stdout and stderr both closed: Wine fills the two descriptors with handles of its
  # own (the working folder, then its server's socket, which a message would break).
  # The status still tells a failure from a success, and a good run writes its frame.
  mkdir -p "$work/empty"
  while read -r label folder expected frames; do
    rm -rf "$work/closed"
    (cd "$folder" && exec wine "$build/demo-capture.exe" --at 1 --fps 2 --out "$work/closed" >&- 2>&-)
    status=$?
    [ "$status" = "$expected" ] || fail "streams closed, $label: exit status $status, not $expected"
    written=$(ls "$work/closed" 2>/dev/null | grep -c '^frame-') || true
    [ "$written" = "$frames" ] || fail "streams closed, $label: $written frames written, not $frames"
  done <<CLOSED
no-data $work/empty 1 0
data $data 0 1
CLOSED
  ;;
*)
  echo "usage: wine.sh prefix|show|capture ..." >&2
  exit 2
  ;;
esac

if [ "$failures" -gt 0 ]; then
  echo "$failures Windows check(s) failed"
  exit 1
fi
echo "Windows checks passed"
