#!/usr/bin/env bash
# demo-capture from the command line: --help does nothing else, bad options and
# ranges without a frame are named and end with 2 before anything renders, an
# unwritable folder is reported before rendering, two runs give the same bytes, a
# range started late equals the same frames of a run from the start, the side file
# gives each written frame's demo time, Ctrl-C and SIGTERM stop a run cleanly, and
# a write that fails (a full disk) ends it with status 1 and no partial frame.
set -u
capture=$1
data=$(cd "$(dirname "$capture")" && pwd)/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Runs from the data folder, as the show does.
run() { (cd "$data" && "$capture" "$@"); }
# A PNG's width x height, read from its header (the IHDR chunk at byte 16), so the
# test needs no picture tool that a minimal system lacks.
png_size() {
  local b
  read -ra b < <(od -An -v -tu1 -j16 -N8 "$1")
  [ ${#b[@]} = 8 ] || return 1
  echo "$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))x$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))"
}

# ---- bad values: exit 2 and a message naming the option
while read -r option value; do
  out=$(run $option $value --out "$work/bad" 2>&1 >/dev/null)
  code=$?
  [ "$code" = 2 ] || fail "$option '$value': exit status $code, not 2"
  grep -q -- "$option" <<<"$out" || fail "$option '$value': message does not name the option: $out"
done <<'CASES'
--fps 0
--fps ten
--size 1024
--size 319x240
--size 800x239
--size 20000x600
--size x600
--size 800x-600
--supersample 0
--supersample 5
--scene 11
--scene -2
--from -1
--to x
--every 0
--at 1,,2
--at 1,-2
--fps
CASES
out=$(run --fps 10 2>&1); [ $? = 2 ] || fail "no output chosen but accepted"

# ---- --help and -h: the options on stdout, one line each, status 0, nothing else done
options=15
while read -r line; do
  # shellcheck disable=SC2086
  out=$(run $line 2>"$work/help.err"); code=$?
  [ "$code" = 0 ] || fail "'$line': exit status $code, not 0"
  [ "$(grep -cE '^  (-[a-zA-Z], |    )--[a-z]' <<<"$out")" = "$options" ] || fail "'$line': not one line per option: $out"
  [ -s "$work/help.err" ] && fail "'$line': wrote to stderr: $(cat "$work/help.err")"
  [ -e "$work/helped" ] && fail "'$line': made the output folder"
done <<CASES
--help
-h
--he
--to 1 --out $work/helped --help
--bogus -h
--out $work/helped --fps 0 -h
--out --help
CASES

# ---- mistakes on the line: one line naming it, the Try line, status 2, no usage
while IFS='|' read -r says line; do
  # shellcheck disable=SC2086
  out=$(run $line 2>&1 >/dev/null); code=$?
  [ "$code" = 2 ] || fail "'$line': exit status $code, not 2"
  [ "$out" = "demo-capture: $says"$'\n'"Try 'demo-capture --help' for more information." ] ||
    fail "'$line': not said in one line and the Try line: $out"
done <<'CASES'
unknown option '--bogus'|--bogus
unknown option '--bogus'|--bogus 1
unknown option '-x'|-x --bench
option '--f' is ambiguous: --from, --fps, --fragments|--f 3 --bench
--bench takes no value|--bench=yes
unexpected argument 'stray'|stray
unexpected argument 'stray'|--to 1 --bench stray
unexpected argument '--bench'|--to 1 -- --bench
nothing to do: give --out DIR, --video FILE or --bench|--fps 10
bad value for --fps: 'ten' (1 to 1000)|--fps=ten --bench
CASES

# ---- the spellings of other tools: --opt=value, prefixes, "--" at the end
for line in "--scene=10 --fps=4 --to=0.5 --bench" "--sc 10 --fp 4 --to 0.5 --be" "--scene 10 --fps 4 --to 0.5 --bench --"; do
  # shellcheck disable=SC2086
  run $line >/dev/null 2>"$work/spelled.err" || fail "'$line': refused: $(cat "$work/spelled.err")"
  grep -q "2 frames to render (0.250 to 0.500 s at 4 fps), 2 to time" "$work/spelled.err" ||
    fail "'$line': not read as written: $(cat "$work/spelled.err")"
done

# ---- an option where a value should be: not taken as the value
out=$(cd "$work" && "$capture" --out --bench 2>&1); code=$?
[ "$code" = 2 ] || fail "--out --bench: exit status $code, not 2"
grep -q -- "--out needs a value" <<<"$out" || fail "--out --bench: $out"
[ -e "$work/--bench" ] && fail "--out --bench made a folder named --bench"

# ---- ranges that hold no frame to write: said before rendering, status 2, no folder
while read -r line; do
  # shellcheck disable=SC2086
  out=$(run $line --out "$work/empty" 2>&1); code=$?
  [ "$code" = 2 ] || fail "'$line': exit status $code, not 2"
  grep -q "no frame to write" <<<"$out" || fail "'$line': not said: $out"
  grep -q "frames to render" <<<"$out" && fail "'$line': went on to render"
  [ -e "$work/empty" ] && fail "'$line': made the folder"
done <<'CASES'
--to 0
--to 1 --fps 10 --every 11
--from 400
CASES
out=$(run --from 400 --bench 2>&1); [ $? = 2 ] && grep -q "no frame to time" <<<"$out" || fail "--bench past the end: $out"

# ---- the count of frames, printed before rendering; at the show's end as it runs
out=$(run --from 1 --to 1.5 --fps 8 --every 2 --out "$work/count" 2>&1) || fail "count run failed"
grep -q "12 frames to render (0.125 to 1.500 s at 8 fps), 3 to write" <<<"$out" || fail "frame count: $out"
[ "$(ls "$work/count" | grep -c '^frame-')" = 3 ] || fail "count run did not write 3 frames"
out=$(run --scene 10 --from 313 --fps 10 --bench 2>&1) || fail "bench at the end failed"
grep -q "3141 frames to render (0.100 to 314.100 s at 10 fps), 12 to time" <<<"$out" || fail "end count: $out"
grep -Eq "^show +12 frames" <<<"$out" || fail "the run at the end timed other than the 12 frames it counted: $out"

# ---- an unwritable folder is reported before anything renders
mkdir -p "$work/locked" && chmod 500 "$work/locked"
if [ "$(id -u)" != 0 ]; then
  out=$(run --to 1 --out "$work/locked/frames" 2>&1); code=$?
  [ "$code" = 2 ] || fail "unwritable folder: exit status $code"
  grep -q "frames" <<<"$out" || fail "unwritable folder not named: $out"
fi
out=$(run --to 1 --out /proc/no-such-folder 2>&1); code=$?
[ "$code" = 2 ] || fail "folder that cannot be made: exit status $code"
grep -q "demo-capture: frame" <<<"$out" && fail "rendered before reporting the folder"

# ---- two runs of the same range give identical files
run --from 0 --to 1.5 --fps 8 --size 640x480 --out "$work/a" 2>/dev/null || fail "run a failed"
run --from 0 --to 1.5 --fps 8 --size 640x480 --out "$work/b" 2>/dev/null || fail "run b failed"
count=$(ls "$work/a" | grep -c '^frame-.*\.png$')
[ "$count" = 12 ] || fail "expected 12 frames from 0.125 to 1.5 s at 8 fps, got $count"
diff -r "$work/a" "$work/b" >/dev/null || fail "two runs of the same range differ"
[ "$(png_size "$work/a/frame-000001.png")" = 640x480 ] || fail "frame size is not 640x480"

# ---- a range started late equals the same frames of a run from 0
run --from 1 --to 1.5 --fps 8 --size 640x480 --out "$work/late" 2>/dev/null || fail "late run failed"
late=$(ls "$work/late" | grep -c '^frame-.*\.png$')
[ "$late" = 5 ] || fail "expected frames 8..12 for 1 to 1.5 s, got $late"
for f in "$work/late"/frame-*.png; do
  cmp -s "$f" "$work/a/$(basename "$f")" || fail "$(basename "$f") differs from the run from 0"
done

# ---- the side file: name and demo time of every written frame
grep -q "^frame-000008.png 1.000000$" "$work/late/frames.txt" || fail "frames.txt lacks frame 8 at 1 s"
[ "$(wc -l <"$work/late/frames.txt")" = 5 ] || fail "frames.txt does not list exactly the written frames"

# ---- --every writes one frame in N
run --to 1 --fps 8 --every 4 --out "$work/every" 2>/dev/null || fail "--every run failed"
[ "$(ls "$work/every" | grep -c '^frame-')" = 2 ] || fail "--every 4 over 8 frames should write 2"

# ---- --at writes the first frame at or after each moment, nothing else, and stops after the last
out=$(run --at 0.5,0.3,1.01 --fps 8 --size 640x480 --out "$work/at" 2>&1) || fail "--at run failed: $out"
grep -q "9 frames to render (0.125 to 1.125 s at 8 fps), 3 to write" <<<"$out" || fail "--at count: $out"
[ "$(cut -d' ' -f2 "$work/at/frames.txt" | tr '\n' ' ')" = "0.375000 0.500000 1.125000 " ] ||
  fail "--at wrote other frames: $(cat "$work/at/frames.txt")"
cmp -s "$work/at/frame-000004.png" "$work/a/frame-000004.png" || fail "--at frame differs from the run from 0"

# ---- --bench prints the frame times, wall and CPU, of each set of scenes and the whole
# show; --fragments adds each scene's part, the fragments a frame draws in both contexts
# (a fused pass counting each layer) and the efficiency against the probed fill rate
out=$(run --to 1 --fps 10 --bench 2>/dev/null) || fail "--bench failed"
grep -Eq "^show +10 frames +median .* CPU mean +[0-9.]+ ms +median +[0-9.]+ ms$" <<<"$out" ||
  fail "--bench output lacks the show line with CPU times: $out"
grep -Eq "^set 0 +10 frames +median " <<<"$out" || fail "--bench output lacks the row of scene 0's set: $out"
# Scene 0 draws offscreen every frame and stacks its zoomed pictures in one pass: all
# three counts are above zero.
out=$(run --scene 0 --to 1 --fps 4 --bench --fragments 2>/dev/null) || fail "--bench --fragments failed"
nonzero="[0-9.]*[1-9][0-9.]*"
grep -Eq "^show +4 frames .* [0-9.]+ Mpix \(offscreen +$nonzero, fused \+ *$nonzero\) +efficiency +[0-9]+ %$" <<<"$out" ||
  fail "--fragments: no fragment counts in both contexts and fused layers: $out"
grep -Eq "^scene 0, opening fluid +4 frames .* Mpix" <<<"$out" || fail "--fragments: no row of scene 0's part: $out"
grep -Eq "^fill rate .*: [0-9.]*[1-9][0-9.]* Mpix per CPU-second$" <<<"$out" || fail "--fragments: no fill rate: $out"
out=$(run --to 1 --fragments --out "$work/fragments" 2>&1); code=$?
[ "$code" = 2 ] && grep -q -- "--fragments counts for --bench only" <<<"$out" || fail "--fragments without --bench: $code $out"

# ---- --video: a playable file, with the soundtrack when the data pack has one
run --to 1 --fps 10 --video "$work/show.mp4" 2>/dev/null || fail "--video failed"
streams=$(ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 "$work/show.mp4" 2>&1)
grep -q "^video,800,600$" <<<"$streams" || fail "--video: no 800x600 video stream: $streams"
if [ -f "$data/meshes/Brennic-Tidewater.ogg" ]; then
  grep -q "^audio" <<<"$streams" || fail "--video: the soundtrack is missing: $streams"
fi
frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$work/show.mp4")
[ "$frames" = 10 ] || fail "--video: $frames frames, not 10"

# ---- --video names ffmpeg cannot make, or that are not a plain file of their own,
# are refused before anything renders, and nothing is left behind
ln -s "$work/outside.mp4" "$work/linked.mp4"
mkdir -p "$work/videos"
while IFS='|' read -r name says; do
  out=$(run --to 1 --fps 10 --video "$name" 2>&1); code=$?
  [ "$code" = 2 ] || fail "--video $name: exit status $code, not 2"
  grep -q -- "$says" <<<"$out" || fail "--video $name: said '$out', not /$says/"
  grep -q "frames to render" <<<"$out" && fail "--video $name: rendering started"
  [ -z "$(ls -A "$work/videos")" ] || fail "--video $name: left $(ls -A "$work/videos")"
done <<CASES
$work/videos/x.xyz|^demo-capture: ffmpeg cannot make the video '$work/videos/x.xyz':$
$work/videos/noextension|^demo-capture: ffmpeg: .*$work/videos/noextension
/dev/full|^demo-capture: --video /dev/full is not a plain file$
$work/linked.mp4|^demo-capture: --video $work/linked.mp4 is a symbolic link; name the file itself$
CASES
[ -c /dev/full ] && [ ! -e "$work/outside.mp4" ] || fail "--video: /dev/full or the link's target was touched"

# ---- Ctrl-C and SIGTERM: stop after the frame, files complete, status 128 + signal
# Waits until the run has rendered $2 frames: its stderr is a log, so its progress
# comes as plain lines ("demo-capture: frame N/TOTAL ...") once it has worked a second.
wait_written() {
  local done
  for _ in $(seq 1 600); do
    done=$(grep -oE '^demo-capture: frame [0-9]+/' "$1" 2>/dev/null | tail -n 1 | tr -dc 0-9)
    [ -n "$done" ] && [ "$done" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# Whether a folder holds only whole frames, each listed in frames.txt and each line
# naming one there, and nothing half-made (no fresh file of an unfinished frame);
# says what is wrong otherwise. A whole PNG ends with its IEND chunk.
whole_and_listed() {
  local dir=$1 f listed
  [ -f "$dir/frames.txt" ] || { echo "no frames.txt"; return 1; }
  listed=$(cut -d' ' -f1 "$dir/frames.txt" | sort)
  [ "$listed" = "$(ls "$dir" | grep '^frame-.*\.png$' | sort)" ] || { echo "frames.txt and the frames differ"; return 1; }
  for f in "$dir"/frame-*.png; do
    [ -e "$f" ] || continue
    [ "$(tail -c 8 "$f" | head -c 4)" = IEND ] || { echo "${f##*/} is not whole"; return 1; }
  done
  ! ls -A "$dir" | grep -q '^\.frame' || { echo "an unfinished frame is left: $(ls -A "$dir" | grep '^\.frame')"; return 1; }
}
# A job in the background of a script starts with Ctrl-C ignored; these are given
# the default, as at a terminal. SIGHUP is the terminal closing.
for signal in INT TERM HUP; do
  status=$(case $signal in INT) echo 130 ;; TERM) echo 143 ;; HUP) echo 129 ;; esac)
  # A log of its own: the one before still holds progress lines, which the background
  # job may not have emptied yet when the wait starts reading.
  err=$work/stop-$signal.err
  (cd "$data" && exec env --default-signal=INT "$capture" --to 100 --fps 10 --out "$work/stop-$signal") 2>"$err" &
  pid=$!
  wait_written "$err" 3 || fail "SIG$signal: no frames written"
  kill -$signal $pid
  wait $pid; code=$?
  [ "$code" = $status ] || fail "SIG$signal: exit status $code, not $status"
  grep -q "stopped" "$err" || fail "SIG$signal: not said"
  pngs=$(ls "$work/stop-$signal" | grep -c '^frame-.*\.png$')
  [ "$pngs" -ge 3 ] && [ "$pngs" -lt 1000 ] || fail "SIG$signal: $pngs frames"
  why=$(whole_and_listed "$work/stop-$signal") || fail "SIG$signal: $why"
  [ ! -e "$work/stop-$signal/.demo-capture.lock" ] || fail "SIG$signal: the folder's lock is left"
done

# ---- the display lost in the middle of a run: status 1, one line, and only whole,
# listed frames left (an X server of its own, killed after a few frames)
if command -v Xvfb >/dev/null; then
  mkfifo "$work/xdisplay"
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/xdisplay" >/dev/null 2>&1 &
  xserver=$!
  read -r -t 30 number <"$work/xdisplay"
  (cd "$data" && DISPLAY=":$number" exec "$capture" --to 100 --fps 10 --out "$work/xkilled") 2>"$work/xkilled.err" &
  pid=$!
  # Three frames on disk and listed first (the progress line counts frames handed to
  # the writer, which may still be compressing them).
  for _ in $(seq 1 600); do
    [ "$(cat "$work/xkilled/frames.txt" 2>/dev/null | wc -l)" -ge 3 ] && break
    sleep 0.1
  done
  kill $xserver
  wait $pid; code=$?
  [ "$code" = 1 ] || fail "display lost: exit status $code, not 1"
  grep -q "^demo-capture: the connection to the display :$number was lost$" "$work/xkilled.err" ||
    fail "display lost: not said on a line of its own: $(tail -c 300 "$work/xkilled.err")"
  why=$(whole_and_listed "$work/xkilled") || fail "display lost: $why"
  [ "$(ls "$work/xkilled" | grep -c '^frame-')" -ge 3 ] || fail "display lost: the frames written before are gone"
else
  fail "Xvfb is missing (./test.sh installs it)"
fi
(cd "$data" && exec env --default-signal=INT "$capture" --to 100 --fps 10 --video "$work/stopped.mp4") 2>"$work/stop-video.err" &
pid=$!
wait_written "$work/stop-video.err" 3 || fail "video: no frames written"
kill -INT $pid
wait $pid; code=$?
[ "$code" = 130 ] || fail "video, SIGINT: exit status $code, not 130"
frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$work/stopped.mp4")
[ "${frames:-0}" -ge 3 ] || fail "video, SIGINT: the video was not finished ($frames frames)"

# ---- writes that fail: status 1, the file named, no partial frame left, frames.txt
# listing only what is on disk. A file-size limit makes every frame too large.
mkdir -p "$work/toolarge"
out=$( (ulimit -f 64; trap '' XFSZ; cd "$data" && exec "$capture" --to 0.5 --fps 4 --out "$work/toolarge") 2>&1); code=$?
[ "$code" = 1 ] || fail "frame too large: exit status $code, not 1"
grep -q "cannot write $work/toolarge/frame-000001.png: File too large" <<<"$out" || fail "frame too large: $out"
[ "$(ls "$work/toolarge" | grep -c '^frame-')" = 0 ] || fail "frame too large: a partial frame was left"
[ -s "$work/toolarge/frames.txt" ] && fail "frame too large: frames.txt lists a frame"

# ---- planted outputs: whatever stands at a name the run writes (a link to a file
# outside the folder, a dangling link, a hard link, a FIFO, a device) is replaced by
# the run's own file, never written through, and nothing outside is made
plant_link() { ln -s "$work/outside" "$1"; }
plant_dangling() { ln -s "$work/outside-new" "$1"; }
plant_hardlink() { ln "$work/outside" "$1"; }
plant_fifo() { mkfifo "$1"; }
plant_device() { ln -s /dev/full "$1"; }
while read -r name plant; do
  rm -rf "$work/planted" "$work/outside-new" && mkdir "$work/planted" && printf precious >"$work/outside"
  "$plant" "$work/planted/$name"
  out=$(cd "$data" && timeout 60 "$capture" --to 0.5 --fps 4 --out "$work/planted" 2>&1); code=$?
  [ "$code" = 0 ] || fail "$name as $plant: exit status $code: $out"
  [ "$(cat "$work/outside")" = precious ] || fail "$name as $plant: the file outside the folder was written"
  [ ! -e "$work/outside-new" ] || fail "$name as $plant: a file outside the folder was made"
  [ -c /dev/full ] || fail "$name as $plant: /dev/full is no longer the device"
  [ -f "$work/planted/$name" ] && [ ! -L "$work/planted/$name" ] && [ "$(stat -c %h "$work/planted/$name")" = 1 ] ||
    fail "$name as $plant: not replaced by a file of the run's own"
  why=$(whole_and_listed "$work/planted") || fail "$name as $plant: $why"
  [ "$(wc -l <"$work/planted/frames.txt")" = 2 ] || fail "$name as $plant: frames.txt does not list 2 frames"
done <<'CASES'
frames.txt plant_link
frame-000001.png plant_link
frames.txt plant_dangling
frame-000002.png plant_dangling
frames.txt plant_hardlink
frame-000001.png plant_hardlink
frames.txt plant_fifo
frame-000002.png plant_fifo
frames.txt plant_device
CASES

# ---- an earlier run's frames in the folder are cleared, saying so; other files stay
run --to 1 --fps 4 --out "$work/again" 2>/dev/null || fail "the earlier run failed"
printf 'mine' >"$work/again/notes.txt"
out=$(run --to 0.5 --fps 4 --out "$work/again" 2>&1) || fail "the later run failed: $out"
grep -q "^demo-capture: --out $work/again: removed 4 frames of an earlier run and its frames.txt$" <<<"$out" ||
  fail "clearing the earlier run not said: $out"
[ "$(ls "$work/again" | grep -c '^frame-')" = 2 ] || fail "the earlier run's frames stand beside the later run's"
[ "$(cat "$work/again/notes.txt" 2>/dev/null)" = mine ] || fail "a file that is not a frame was removed"
why=$(whole_and_listed "$work/again") || fail "after clearing: $why"
mkdir -p "$work/again/frame-000009.png"
out=$(run --to 0.5 --fps 4 --out "$work/again" 2>&1); code=$?
[ "$code" = 2 ] && grep -q "cannot remove frame-000009.png of an earlier run" <<<"$out" ||
  fail "a folder named as a frame: exit status $code: $out"
rmdir "$work/again/frame-000009.png"

# ---- a folder another capture is writing into is refused before anything renders
mkdir -p "$work/busy"
flock -o "$work/busy/.demo-capture.lock" sleep 30 &
holder=$!
for _ in $(seq 1 50); do [ -e "$work/busy/.demo-capture.lock" ] && break; sleep 0.1; done
out=$(run --to 0.5 --fps 4 --out "$work/busy" 2>&1); code=$?
[ "$code" = 2 ] || fail "busy folder: exit status $code, not 2"
grep -q "^demo-capture: --out $work/busy: another demo-capture is writing there" <<<"$out" || fail "busy folder: $out"
grep -q "frames to render" <<<"$out" && fail "busy folder: rendering started"
kill $holder 2>/dev/null; wait $holder 2>/dev/null
out=$(run --to 0.5 --fps 4 --out "$work/busy" 2>&1) || fail "the folder once free: $out"

# ---- --video with a soundtrack that cannot be read: said, and a video without sound
# A copy of the data pack whose soundtrack is a FIFO (ffmpeg would wait on it for ever).
mkdir -p "$work/fifo-pack/meshes"
ln -s "$data/textures" "$work/fifo-pack/textures"
for f in "$data"/meshes/*; do ln -s "$f" "$work/fifo-pack/meshes/"; done
rm "$work/fifo-pack/meshes/Brennic-Tidewater.ogg" && mkfifo "$work/fifo-pack/meshes/Brennic-Tidewater.ogg"
out=$(cd "$work/fifo-pack" && timeout 60 "$capture" --to 1 --fps 10 --video "$work/silent.mp4" 2>&1) || fail "video without sound failed: $out"
grep -q "soundtrack meshes/Brennic-Tidewater.ogg: not a regular file, the video has no sound" <<<"$out" ||
  fail "unreadable soundtrack not said: $out"
streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$work/silent.mp4" 2>&1)
[ "$streams" = video ] || fail "video without sound: streams are $streams"

if [ "$failures" -gt 0 ]; then echo "$failures capture check(s) failed"; exit 1; fi
echo "capture checks passed"
