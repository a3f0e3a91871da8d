#!/usr/bin/env bash
# One table of command lines and environments that once went wrong: outputs that are
# data files, outputs that cannot be written or fill the disk, closed standard
# streams, low memory, unusual answers in DEMO_AUTO_ANSWER, no usable display, a
# stop while the show loads, and the smaller corners of demo-capture's options.
# Each row gives the exit status, a line that stderr must hold, the command (run by
# bash in a copy of the data pack) and, where it matters, what must hold afterwards.
#
#   command_lines.sh DEMO_CAPTURE DEMO_FIXED XDRIVER DATA_DIR
#
# It runs on a virtual display of its own: the smoke test beside it finds the show's
# window by its title, and must not find (and press keys in) these.
set -u
if [ -z "${COMMAND_LINES_OWN_DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "no xvfb-run: skipped (scripts/setup.sh test installs it)"
    exit 77
  fi
  COMMAND_LINES_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
export capture=$1 fixed=$2 xdriver=$3 data=$4
export work
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# A real copy of the pack (a wrong run must not harm the build's own), and two
# variants: the soundtrack replaced by text, and cut short at 36 kB (about 2.3 s).
export pack=$work/pack textpack=$work/textpack cutpack=$work/cutpack
cp -r "$data" "$pack"
for variant in "$textpack" "$cutpack"; do
  mkdir -p "$variant/meshes"
  ln -s "$pack/textures" "$variant/textures"
  for f in "$pack"/meshes/*; do ln -s "$f" "$variant/meshes/"; done
  rm "$variant/meshes/Brennic-Tidewater.ogg"
done
echo "not a sound" >"$textpack/meshes/Brennic-Tidewater.ogg"
head -c 36000 "$pack/meshes/Brennic-Tidewater.ogg" >"$cutpack/meshes/Brennic-Tidewater.ogg"
cp "$pack/meshes/Brennic-Tidewater.ogg" "$work/soundtrack.orig"
mkdir -p "$work/linked" && ln -s "$pack/textures/loading.jpg" "$work/linked/frames.txt"
ln "$pack/meshes/geo5.3dc" "$work/geo5-hardlink.mp4"
# A folder that holds the pack's folders but not their files, an empty folder, and
# the programs alone in a folder of their own, with no pack beside or above them.
export nopics=$work/nopics
mkdir -p "$nopics/textures" "$nopics/meshes" "$work/empty" "$work/alone/games"
cp "$fixed" "$capture" "$work/alone/games/"

# Helpers the rows call.
export DEMO_AUTO_ANSWER=yes SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
# The low-memory rows run twice: with the software renderer pinned to two rasteriser
# threads, so the figures they name are known, and with its own count, one per core,
# whatever this machine has (the limits are chosen to hold from 1 to 64 cores).
export lowmem="env LP_NUM_THREADS=2"
# Starts demo-fixed, stops it with $1 (TERM, Escape or close) once it is loading,
# and ends with its status; its stderr goes to ours.
stop_while_loading() {
  local pid id
  "$fixed" 2>"$work/loading.err" &
  pid=$!
  case $1 in
    TERM)  # the question comes before the window; SDL then turns the signal into a quit
      for _ in $(seq 1 600); do grep -q "Use Windowed" "$work/loading.err" && break; sleep 0.05; done
      kill -TERM $pid ;;
    *)
      id=$("$xdriver" find "..." 60) && id=${id%% *}
      if [ "$1" = close ]; then
        "$xdriver" close "$id"
      else
        # A key tapped before the new window can take the focus is lost (the show then
        # plays on): tap again while it is running and still loading.
        for _ in $(seq 1 100); do
          "$xdriver" key "$id" "$1"
          sleep 0.3
          kill -0 $pid 2>/dev/null && "$xdriver" find "..." 0.1 >/dev/null || break
        done
      fi ;;
  esac
  wait $pid
  local status=$?
  cat "$work/loading.err" >&2
  return $status
}
# Runs demo-fixed, which then must stop on SIGTERM; ends with its status.
run_and_term() {
  "$fixed" "$@" &
  local pid=$!
  sleep 3
  kill -TERM $pid
  wait $pid
}
# Runs demo-fixed where its boxes are really asked: where the display has the fonts
# SDL's box needs, each box that shows ("Kestro GL", then "ERROR") is answered with
# Escape, which declines; where it has none, the box cannot show and the program
# declines by itself. Ends with the program's status; its stderr goes to ours.
decline_boxes() {
  "$fixed" 2>"$work/boxes.err" &
  local pid=$! id caption
  while kill -0 $pid 2>/dev/null; do
    for caption in "Kestro GL" "ERROR"; do
      id=$("$xdriver" find "$caption" 0.2 2>/dev/null) && "$xdriver" key "${id%% *}" Escape
    done
  done
  wait $pid
  local status=$?
  cat "$work/boxes.err" >&2
  return $status
}
# Runs demo-fixed until its fullscreen question is shown (the display has the fonts
# SDL's box needs), then sends SIGTERM; ends with its status.
term_at_question() {
  "$fixed" 2>"$work/question.err" &
  local pid=$!
  if ! "$xdriver" find "Kestro GL" 60 >/dev/null; then
    kill -KILL $pid
    echo "the question box never showed" >&2
    return 99
  fi
  kill -TERM $pid
  wait $pid
  local status=$?
  cat "$work/question.err" >&2
  return $status
}
streams_of() { ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$1" | tr '\n' ' '; }
frames_of() { ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
export -f stop_while_loading run_and_term decline_boxes term_at_question streams_of frames_of

# status | a line of stderr (ERE) | command | what must hold afterwards
while IFS='|' read -r status pattern command after; do
  [ -z "$status" ] && continue
  out=$(cd "$pack" && timeout -s KILL 120 bash -c "$command" 2>&1 >/dev/null </dev/null)
  code=$?
  [ "$code" = "$status" ] || fail "$command: exit status $code, not $status: $out"
  [ -z "$pattern" ] || grep -Eq -- "$pattern" <<<"$out" || fail "$command: no line /$pattern/ in: $out"
  [ -z "$after" ] || (cd "$pack" && bash -c "$after") || fail "$command: afterwards not ($after)"
done <<'CASES'
2|^demo-capture: --video meshes/Brennic-Tidewater.ogg is the show's data file meshes/Brennic-Tidewater.ogg; it is never overwritten$|$capture --video meshes/Brennic-Tidewater.ogg|cmp -s meshes/Brennic-Tidewater.ogg $work/soundtrack.orig
2|is the show's data file meshes/geo5.3dc|$capture --to 1 --video $work/geo5-hardlink.mp4|cmp -s meshes/geo5.3dc $work/geo5-hardlink.mp4
2|^demo-capture: --out .*/linked: frames.txt there is the show's data file textures/loading.jpg|$capture --to 1 --out $work/linked|[ "$(head -c 2 textures/loading.jpg | od -An -tx1)" = " ff d8" ]
2|^demo-capture: cannot write the video '/proc/no-such-folder/x.mp4': No such file or directory$|$capture --to 1 --video /proc/no-such-folder/x.mp4|
1|^demo-capture: removed the unplayable .*/big.mp4$|ulimit -f 64; trap '' XFSZ; $capture --to 2 --fps 10 --video $work/big.mp4|[ ! -e $work/big.mp4 ]
0||$capture --to 1 --fps 4 --out $work/closed 2>&-|[ "$(grep -c '^frame-[0-9]*.png [0-9.]*$' $work/closed/frames.txt)" = 4 ] && [ "$(wc -l <$work/closed/frames.txt)" = 4 ]
0||$capture --to 0.5 --fps 4 --out $work/allclosed <&- >&- 2>&-|[ "$(cat $work/allclosed/frames.txt)" = "$(printf 'frame-000001.png 0.250000\nframe-000002.png 0.500000')" ]
0|1 frames to render \(0.250 to 0.250 s at 4 fps\), 1 to write|$capture --at 0 --fps 4 --out $work/at0|[ "$(cat $work/at0/frames.txt)" = "frame-000001.png 0.250000" ]
0|^demo-capture: --at 400: past the end of the show \(its last frame is at 314.250 s at 4 fps\), no frame there$|$capture --scene 10 --at 1,400 --fps 4 --bench|
2|^demo-capture: no frame to write from 1e\+300 s to the end of the show|$capture --from 1e300 --out $work/far|[ ! -e $work/far ]
2|^demo-capture: bad value for --to: '5' \(before --from 10\)$|$capture --from 10 --to 5 --out $work/reversed|
2|^demo-capture: --bench writes nothing: give --out or --bench, not both$|$capture --to 1 --bench --out $work/bench|[ ! -e $work/bench ]
1|^demo-capture: cannot write the help: No space left on device$|$capture --help >/dev/full|
0|^demo-capture: soundtrack meshes/Brennic-Tidewater.ogg: not an Ogg Vorbis file, the video has no sound$|cd $textpack && $capture --to 1 --fps 10 --video $work/textsound.mp4|[ "$(streams_of $work/textsound.mp4)" = "video " ]
0|^demo-capture: soundtrack meshes/Brennic-Tidewater.ogg ends at [0-9.]+ s, before the range starts; the video has no sound$|cd $cutpack && $capture --from 4 --to 4.25 --fps 4 --video $work/late.mp4|[ "$(streams_of $work/late.mp4)" = "video " ]
0|^demo-capture: soundtrack meshes/Brennic-Tidewater.ogg: the file ends early, after [0-9.]+ s of sound$|cd $cutpack && $capture --from 1 --to 3.5 --fps 4 --video $work/end.mp4|[ "$(streams_of $work/end.mp4)" = "video audio " ] && [ "$(frames_of $work/end.mp4)" = 11 ]
1|^demo-capture: an address-space limit of 293 MB \(ulimit -v\) is too little: the GL driver with its 2 rasteriser threads needs about [0-9]+ MB here; raise the limit to [0-9]+ MB$|ulimit -v 300000; $lowmem $capture --to 0.25 --fps 4 --out $work/lowmem|[ ! -e $work/lowmem/frame-000001.png ]
1|^demo-capture: an address-space limit of 293 MB \(ulimit -v\) is too little: the GL driver with its [0-9]+ rasteriser threads? needs about|ulimit -v 300000; $capture --to 0.25 --fps 4 --out $work/lowmem|
1|^demo-fixed: an address-space limit of 293 MB \(ulimit -v\) is too little: the GL driver with its 2 rasteriser threads needs|ulimit -v 300000; $lowmem $fixed|
1|^demo-fixed: an address-space limit of 293 MB \(ulimit -v\) is too little: the GL driver with its [0-9]+ rasteriser threads? needs|ulimit -v 300000; $fixed|
1|^demo-capture: an address-space limit of 1000 MB \(ulimit -v\) is too little: the GL driver with its 2 rasteriser threads and [0-9]+ MB for the picture needs about|ulimit -v 1024000; $lowmem $capture --size 8000x6000 --at 0.5 --out $work/lowmem|
0||ulimit -v 600000; $lowmem $capture --to 0.25 --fps 4 --out $work/lowmem|[ -s $work/lowmem/frame-000001.png ]
0||ulimit -v 1200000; $capture --to 0.25 --fps 4 --out $work/lowmem|[ -s $work/lowmem/frame-000001.png ]
0||xvfb-run -a -s "-extension GLX -screen 0 640x480x24" $capture --scene 10 --to 0.25 --fps 4 --out $work/noglx|[ -s $work/noglx/frame-000001.png ]
1|^ERROR: Window Creation Error. \(GLX is not supported\)$|xvfb-run -a -s "-extension GLX -screen 0 640x480x24" $fixed|
1|^ERROR: Failed To Register The Window Class. \(the display ':7777' cannot be opened\)$|DISPLAY=:7777 $fixed|
0||run_and_term 2>&-|
0|^demo-fixed: stopped while a question was asked$|cd $nopics && DEMO_AUTO_ANSWER=maybe term_at_question|
0|^demo-fixed: stopped while loading$|stop_while_loading TERM|
0|^demo-fixed: stopped while loading$|stop_while_loading Escape|
0|^demo-fixed: stopped while loading$|stop_while_loading close|
1|^demo-fixed: texture textures/loading.jpg: cannot open$|cd $nopics && DEMO_AUTO_ANSWER=YES $fixed|
1|^demo-fixed: texture textures/loading.jpg: cannot open$|cd $nopics && DEMO_AUTO_ANSWER='yes ' $fixed|
1|^demo-fixed: texture textures/loading.jpg: cannot open$|cd $nopics && DEMO_AUTO_ANSWER=1 $fixed|
1|^ERROR: Program Will Now Close.$|cd $nopics && DEMO_AUTO_ANSWER=No $fixed|
1|^ERROR: Program Will Now Close.$|cd $nopics && DEMO_AUTO_ANSWER=false $fixed|
1|^demo-fixed: DEMO_AUTO_ANSWER='maybe' is neither yes nor no; questions are asked as usual$|cd $nopics && DEMO_AUTO_ANSWER=maybe decline_boxes|
1|^demo-fixed: no data pack \(textures/ and meshes/\) in .*/empty \(the working folder\), .*/alone/share/games/tidewater, .*/alone/games or .*/alone/games/data; install the package|cd $work/empty && $work/alone/games/demo-fixed|
1|^demo-capture: no data pack \(textures/ and meshes/\) in |cd $work/empty && $work/alone/games/demo-capture --at 1 --out frames|[ ! -e frames ] && [ ! -e $work/empty/frames ]
0||cd $work/empty && $capture --scene 10 --fps=4 --to=0.5 --out=frames|[ -s $work/empty/frames/frame-000002.png ] && [ ! -e $data/frames ]
0|^demo-capture: done: 2 frames rendered, 2 written in [0-9:]+ \([0-9.]+ fps\), [0-9.]+ [a-zA-Z]+ in .*/twoframes$|$capture --scene 10 --fps 4 --to 0.5 --out $work/twoframes|
0||$capture --quiet --scene 10 --fps 4 --to 0.5 --out $work/quiet 2>$work/quiet.err|{ [ ! -s $work/quiet.err ] || { sed "s/^/quiet.err: /" $work/quiet.err >&2; false; }; } && [ -s $work/quiet/frame-000002.png ]
CASES

if [ "$failures" -gt 0 ]; then echo "$failures command-line case(s) failed"; exit 1; fi
echo "command-line cases passed"
