#!/usr/bin/env bash
# demo-capture from the command line: bad options are named and end with 2, an
# unwritable folder is reported before rendering, two runs give the same bytes,
# a range started late equals the same frames of a run from the start, and the
# side file gives each written frame's demo time.
set -u
capture=$1
data=$(cd "$(dirname "$capture")" && pwd)/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Runs from the data folder, as the show does.
run() { (cd "$data" && "$capture" "$@"); }

# ---- bad values: exit 2 and a message naming the option
while read -r option value; do
  out=$(run $option $value --out "$work/bad" 2>&1 >/dev/null)
  code=$?
  [ "$code" = 2 ] || fail "$option '$value': exit status $code, not 2"
  grep -q -- "$option" <<<"$out" || fail "$option '$value': message does not name the option: $out"
done <<'CASES'
--fps 0
--fps ten
--size 1024x768
--scene 11
--scene -2
--from -1
--to x
--every 0
--fps
CASES
out=$(run --bogus 1 2>&1); [ $? = 2 ] || fail "unknown option accepted"
out=$(run --fps 10 2>&1); [ $? = 2 ] || fail "no output chosen but accepted"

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
file "$work/a/frame-000001.png" | grep -q "640 x 480" || fail "frame size is not 640x480"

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

# ---- --bench prints the whole show's frame times
out=$(run --to 1 --fps 10 --bench 2>/dev/null) || fail "--bench failed"
grep -Eq "^show +10 frames +median" <<<"$out" || fail "--bench output lacks the show line: $out"

# ---- --video: a playable file, with the soundtrack when the data pack has one
run --to 1 --fps 10 --video "$work/show.mp4" 2>/dev/null || fail "--video failed"
streams=$(ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 "$work/show.mp4" 2>&1)
grep -q "^video,800,600$" <<<"$streams" || fail "--video: no 800x600 video stream: $streams"
if [ -f "$data/meshes/Brennic-Tidewater.ogg" ]; then
  grep -q "^audio" <<<"$streams" || fail "--video: the soundtrack is missing: $streams"
fi
frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$work/show.mp4")
[ "$frames" = 10 ] || fail "--video: $frames frames, not 10"

if [ "$failures" -gt 0 ]; then echo "$failures capture check(s) failed"; exit 1; fi
echo "capture checks passed"
