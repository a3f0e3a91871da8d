#!/usr/bin/env bash
# The page's capture mode against demo-capture: one moment of each scene, alone, at
# the frame rate its picture tests use, 800x600 from both. Each pair is compared as
# the picture tests compare a frame with its reference (pngdiff compare: the native
# frame shrunk four times is the reference): at most a mean difference of 1 (of 255)
# per channel and 0.05 % of pixels off by more than 32. Measured here (Chromium's
# SwiftShader against Mesa's llvmpipe) the worst pair is scene 8 at a mean of 0.79
# with no pixel off by more; a frame one step early or late is at 3.7 or more.
#
#   frames.sh SITE DEMO_CAPTURE PNGDIFF DATA OUT
# Frames and difference pictures stay in OUT (web-K.png, native-K.png, diff-K.png).
set -u
here=$(cd "$(dirname "$0")" && pwd)
site=$1 capture=$2 pngdiff=$3 data=$4 out=$5

# scene:seconds:fps, one per scene (from tests/pictures/moments.txt).
moments=(0:12.5:4 1:10.5:4 2:8.5:4 3:8.5:4 4:9:4 5:16:4 6:7.5:50 7:12.5:4 8:9:30 9:10:4 10:2.5:10)

[ -f "$site/demo.wasm" ] || { echo "no site in $site (scripts/build-web.sh --site makes it)"; exit 77; }
rm -rf "$out"
mkdir -p "$out"
node "$here/capture.js" "$site" "$out" "${moments[@]}"
status=$?
for moment in "${moments[@]}"; do
  IFS=: read -r scene seconds fps <<<"$moment"
  frames="$out/native-$scene"
  if ! (cd "$data" && "$capture" --quiet --scene "$scene" --fps "$fps" --from "$seconds" --to "$seconds" \
        --at "$seconds" --size 800x600 --out "$frames" 2>"$frames.log"); then
    echo "FAILED: scene $scene: demo-capture failed: $(tail -n 3 "$frames.log")"
    status=1
    continue
  fi
  cp "$frames"/frame-*.png "$out/native-$scene.png"
  [ -f "$out/web-$scene.png" ] || continue  # said by capture.js
  "$pngdiff" shrink "$out/native-$scene.png" 4 "$out/reference-$scene.png" || status=1
  if ! "$pngdiff" compare "$out/reference-$scene.png" "$out/web-$scene.png" "$out/diff-$scene.png"; then
    echo "FAILED: scene $scene at $seconds s: the browser's frame differs from demo-capture's"
    status=1
  fi
done
exit $status
