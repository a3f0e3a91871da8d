#!/usr/bin/env bash
# demo-capture at sizes other than the show's own:
# - a 1600x1200 frame matches the 800x600 frame within the picture tests' tolerance
#   (both averaged down to a 200x150 reference's size, as the picture tests compare)
#   at moments with offscreen read-backs, copies, thin beams and grain; and
#   --supersample 2 gives that 1600x1200 frame averaged down to 800x600;
# - a 1920x1080 frame holds the 4:3 picture between black bars of 240 columns;
# - a short 1080p video of the show has the streams video sites expect.
#   sizes_test.sh CAPTURE PNGDIFF
set -u
capture=$1 pngdiff=$2
data=$(cd "$(dirname "$capture")" && pwd)/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
run() { (cd "$data" && "$capture" "$@" 2>"$work/err") || { fail "demo-capture $*: $(tail -n 2 "$work/err")"; return 1; }; }

# ---- larger frames look as the show's own, filtered down
while read -r scene at fps super; do
  label="scene $scene at $at s"
  args=(--scene "$scene" --fps "$fps" --at "$at")
  run "${args[@]}" --out "$work/s800" || continue
  run "${args[@]}" --size 1600x1200 --out "$work/s1600" || continue
  small=$(ls "$work/s800"/frame-*.png) large=$(ls "$work/s1600"/frame-*.png)
  # As the picture tests compare: against the 800x600 frame made a reference (200x150).
  "$pngdiff" shrink "$small" 4 "$work/reference.png"
  "$pngdiff" compare "$work/reference.png" "$large" "$work/diff-$scene.png" >"$work/compare.txt" ||
    fail "$label: 1600x1200 averaged differs from 800x600: $(cat "$work/compare.txt")"
  if [ "$super" = yes ] && run "${args[@]}" --supersample 2 --out "$work/ss2"; then
    "$pngdiff" shrink "$large" 2 "$work/halved.png"
    "$pngdiff" same "$work/halved.png" "$(ls "$work/ss2"/frame-*.png)" >"$work/same.txt" ||
      fail "$label: --supersample 2 is not the 1600x1200 frame averaged: $(cat "$work/same.txt")"
  fi
  echo "$label: $(cut -d: -f2- "$work/compare.txt")"
  rm -rf "$work/s800" "$work/s1600" "$work/ss2"
done <<'MOMENTS'
0 6 4 yes
1 10.5 4 no
6 4 4 no
9 10 4 no
MOMENTS

# ---- 16:9: the picture between black bars, exactly the size asked for
if run --scene 10 --fps 10 --at 2.5 --size 1920x1080 --out "$work/wide"; then
  bars=$("$pngdiff" bars "$(ls "$work/wide"/frame-*.png)")
  [ "$bars" = "1920x1080 left 240 right 240 top 0 bottom 0" ] || fail "1920x1080: $bars"
fi

# ---- a video needs even sides (H.264 in 4:2:0): refused before anything renders
out=$(cd "$data" && "$capture" --size 801x600 --to 1 --video "$work/odd.mp4" 2>&1); code=$?
[ "$code" = 2 ] || fail "801x600 video: exit status $code, not 2"
grep -q -- "--size" <<<"$out" || fail "801x600 video: the message does not name --size: $out"
[ -e "$work/odd.mp4" ] && fail "801x600 video: a file was made"

# ---- a short 1080p video with sound: H.264 in 4:2:0 at the frame rate, AAC
if command -v ffprobe >/dev/null; then
  if run --to 1 --fps 10 --size 1920x1080 --video "$work/short.mp4"; then
    streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,pix_fmt,r_frame_rate \
              -of compact=p=0:nk=0 "$work/short.mp4")
    grep -qx "codec_name=h264|codec_type=video|width=1920|height=1080|pix_fmt=yuv420p|r_frame_rate=10/1" \
      <<<"$streams" || fail "video stream: $streams"
    grep -qx "codec_name=aac|codec_type=audio|r_frame_rate=0/0" <<<"$streams" || fail "audio stream: $streams"
    # The index at the front: "moov" comes before "mdat".
    head -c 4096 "$work/short.mp4" | grep -q moov || fail "the MP4 index is not at the front"
  fi
else
  fail "ffprobe is missing (./test.sh installs ffmpeg)"
fi

if [ "$failures" -gt 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "sizes pass"
