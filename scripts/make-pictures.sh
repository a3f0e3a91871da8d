#!/usr/bin/env bash
# Makes the pictures the repository keeps, from frames of the show rendered by
# demo-capture: the README's strip of scenes (docs/show-strip.png) and the
# programs' icon (resources/icons/: PNGs for the desktop entry, an .ico for the
# Windows programs), the pink flower of the title card at 63 s. Run it on purpose
# after a change to the show's looks, and look at what it made before committing.
#
#   scripts/make-pictures.sh     (after ./run.sh or scripts/setup.sh, which build)
#
# Needs ffmpeg (scripts/setup.sh test installs it) and python3 (for the .ico, whose
# every size is a PNG, as Windows since Vista reads them).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
capture=$root/build/demo-capture
[ -x "$capture" ] || { echo "no build/demo-capture: build first (./run.sh or scripts/setup.sh)" >&2; exit 1; }
for tool in ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The strip: six moments of six scenes, in the show's order; 15 fps, as the scenes
# whose motion is computed per frame want.
moments=20,45,63,80,118,285
"$capture" --quiet --size 320x240 --fps 15 --at "$moments" --out "$work/strip"
mapfile -t frames < <(cut -d' ' -f1 "$work/strip/frames.txt")
inputs=()
for f in "${frames[@]}"; do inputs+=(-i "$work/strip/$f"); done
filter=""
for i in "${!frames[@]}"; do filter+="[$i:v]scale=200:150:flags=lanczos[s$i];"; done
for i in "${!frames[@]}"; do filter+="[s$i]"; done
filter+="hstack=inputs=${#frames[@]}"
# JPEG: the film grain makes a PNG of it five times larger.
ffmpeg -v error -y "${inputs[@]}" -filter_complex "$filter" -frames:v 1 -q:v 3 docs/show-strip.jpg

# The icon: the title card's flower, cut square out of an 800x600 frame.
"$capture" --quiet --fps 15 --at 63 --out "$work/icon"
frame=$work/icon/$(cut -d' ' -f1 "$work/icon/frames.txt")
for size in 16 32 48 256; do
  ffmpeg -v error -y -i "$frame" -vf "crop=340:340:225:90,scale=$size:$size:flags=lanczos" \
    -compression_level 9 "resources/icons/tidewater-$size.png"
done
python3 - resources/icons/tidewater.ico resources/icons/tidewater-{16,32,48,256}.png <<'PY'
import struct, sys
out, pngs = sys.argv[1], [open(p, "rb").read() for p in sys.argv[2:]]
# The header, one directory entry per size (0 stands for 256), then the PNGs.
offset = 6 + 16 * len(pngs)
head = struct.pack("<HHH", 0, 1, len(pngs))
for png in pngs:
    width, height = struct.unpack(">II", png[16:24])
    head += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
open(out, "wb").write(head + b"".join(pngs))
PY

echo "Made docs/show-strip.jpg (moments $moments) and resources/icons/: look at them before committing"
ls -l docs/show-strip.jpg resources/icons/
