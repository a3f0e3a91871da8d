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
options=13
while read -r line; do
  # shellcheck disable=SC2086
  out=$(run $line 2>"$work/help.err"); code=$?
  [ "$code" = 0 ] || fail "'$line': exit status $code, not 0"
  [ "$(grep -c '^  -' <<<"$out")" = "$options" ] || fail "'$line': not one line per option: $out"
  [ -s "$work/help.err" ] && fail "'$line': wrote to stderr: $(cat "$work/help.err")"
  [ -e "$work/helped" ] && fail "'$line': made the output folder"
done <<CASES
--help
-h
--to 1 --out $work/helped --help
--bogus -h
--out $work/helped --fps 0 -h
CASES

# ---- unknown options and stray words: named, with the usage, status 2
while IFS='|' read -r word line; do
  # shellcheck disable=SC2086
  out=$(run $line 2>&1 >/dev/null); code=$?
  [ "$code" = 2 ] || fail "'$line': exit status $code, not 2"
  grep -q "unknown option '$word'" <<<"$out" || fail "'$line': does not name '$word': $out"
  grep -q "^usage:" <<<"$out" || fail "'$line': no usage: $out"
done <<'CASES'
--bogus|--bogus
--bogus|--bogus 1
stray|stray
stray|--to 1 --bench stray
CASES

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

# ---- --bench prints the whole show's frame times, wall and CPU; --fragments adds the
# fragments a frame draws in both contexts and the efficiency against the probed fill rate
out=$(run --to 1 --fps 10 --bench 2>/dev/null) || fail "--bench failed"
grep -Eq "^show +10 frames +median .* CPU mean +[0-9.]+ ms +median +[0-9.]+ ms$" <<<"$out" ||
  fail "--bench output lacks the show line with CPU times: $out"
# Scene 0 draws offscreen every frame: both counts are above zero.
out=$(run --scene 0 --to 1 --fps 4 --bench --fragments 2>/dev/null) || fail "--bench --fragments failed"
grep -Eq "^show +4 frames .* [0-9.]+ Mpix \(offscreen +[0-9.]*[1-9][0-9.]*\) +efficiency +[0-9]+ %$" <<<"$out" ||
  fail "--fragments: no fragment counts in both contexts: $out"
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

# ---- Ctrl-C and SIGTERM: stop after the frame, files complete, status 128 + signal
# Waits until the run has written $2 frames (its progress line says so).
wait_written() {
  for _ in $(seq 1 600); do
    grep -q "$2 of" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# A job in the background of a script starts with Ctrl-C ignored; these are given
# the default, as at a terminal.
for signal in INT TERM; do
  status=$([ $signal = INT ] && echo 130 || echo 143)
  (cd "$data" && exec env --default-signal=INT "$capture" --to 100 --fps 10 --out "$work/stop-$signal") 2>"$work/stop.err" &
  pid=$!
  wait_written "$work/stop.err" 3 || fail "SIG$signal: no frames written"
  kill -$signal $pid
  wait $pid; code=$?
  [ "$code" = $status ] || fail "SIG$signal: exit status $code, not $status"
  grep -q "stopped" "$work/stop.err" || fail "SIG$signal: not said"
  pngs=$(ls "$work/stop-$signal" | grep -c '^frame-.*\.png$')
  [ "$pngs" -ge 3 ] && [ "$pngs" -lt 1000 ] || fail "SIG$signal: $pngs frames"
  [ "$(wc -l <"$work/stop-$signal/frames.txt")" = "$pngs" ] || fail "SIG$signal: frames.txt does not list the $pngs frames"
done
(cd "$data" && exec env --default-signal=INT "$capture" --to 100 --fps 10 --video "$work/stopped.mp4") 2>"$work/stop.err" &
pid=$!
wait_written "$work/stop.err" 3 || fail "video: no frames written"
kill -INT $pid
wait $pid; code=$?
[ "$code" = 130 ] || fail "video, SIGINT: exit status $code, not 130"
frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$work/stopped.mp4")
[ "${frames:-0}" -ge 3 ] || fail "video, SIGINT: the video was not finished ($frames frames)"

# ---- writes that fail: status 1, the file named, no partial frame left, frames.txt
# listing only what is on disk. A file-size limit makes every frame too large; a
# frames.txt that is /dev/full stands for a full disk.
mkdir -p "$work/toolarge"
out=$( (ulimit -f 64; trap '' XFSZ; cd "$data" && exec "$capture" --to 0.5 --fps 4 --out "$work/toolarge") 2>&1); code=$?
[ "$code" = 1 ] || fail "frame too large: exit status $code, not 1"
grep -q "cannot write $work/toolarge/frame-000001.png: File too large" <<<"$out" || fail "frame too large: $out"
[ "$(ls "$work/toolarge" | grep -c '^frame-')" = 0 ] || fail "frame too large: a partial frame was left"
[ -s "$work/toolarge/frames.txt" ] && fail "frame too large: frames.txt lists a frame"
mkdir -p "$work/full" && ln -s /dev/full "$work/full/frames.txt"
out=$(run --to 0.5 --fps 4 --out "$work/full" 2>&1); code=$?
[ "$code" = 1 ] || fail "full disk: exit status $code, not 1"
grep -q "cannot write $work/full/frames.txt: No space left on device" <<<"$out" || fail "full disk: $out"
[ "$(ls "$work/full" | grep -c '^frame-')" = 0 ] || fail "full disk: a frame without its line was left"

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
