#!/usr/bin/env bash
# Measures the looks the data pack is made for, on captures of the show, and prints
# one line per measure (colourshare's classes; see colourshare.cpp):
#
#   reef-show     scene 5 in the show at 30 fps, a frame every 2 s from 124 to 214 s:
#                 frames more than half pale cyan
#   reef-alone    scene 5 alone at 15 fps, a frame every 2 s of T 2-90: the same
#   fish          scene 5 alone at 15 fps, T 69.67-73 every 1/3 s: red and yellow shares
#   mirror-title  scene 2 alone at 30 fps, T 1: orange, white and dark shares
#   mirror-sparks scene 2 alone at 30 fps, T 9, 11, 13: white and orange shares
#   finale-bands  scene 9 in the show at 4 fps, 306.5 s: pale-green and blue-violet
#   clipped       the show at 30 fps, a frame every 2 s of 92-124 s and 216-246 s: frames
#                 more than 20 % clipped (grey above 0.9); scene 6's fade to white from
#                 244.1 s and its flash at 215.1 s are the designed white, and so is 230 s,
#                 where its overlay is back at white just before the floaters and the open
#                 tunnel's light-blue clear is added five times (listed apart)
#   title         the show at 30 fps, 18-30 s: frames whose title band OCR reads
#                 "Tidewater" (needs Debian's tesseract-ocr and imagemagick; skipped without).
#                 The title is the one white thing there (cyan trails, a blue wash, warm
#                 glows round it), so the band is read by its darkest channel; the thin
#                 ribbons are opened away and the stretched letters squeezed back
#   mirror-dark   the show at 30 fps, every frame of 66-72 s: the darkest frame's mean grey
#                 and how many frames are under 0.04
#   lake-water    the show at 30 fps, 48.9 s: blue-violet and dark shares (the water fills
#                 the view between the crystal's slim prisms)
#   wire-ball     the show at 30 fps, a frame every 2 s of 142-158 s: mean edge and
#                 pale-cyan shares (rays and arcs, not a formless glow)
#   pool-streaks  the show at 30 fps, 248-258 s every second: streak rows (the ink's lines)
#
#   measure-looks.sh CAPTURE COLOURSHARE DATA OUTDIR [MEASURE...]   (default: all)
#
# Slow: reef-show renders 6420 frames (30 to 60 minutes on a shared machine), the
# others a few minutes each. Frames stay in OUTDIR for looking at.
set -u
capture=$(realpath "$1") colourshare=$(realpath "$2") data=$3 out=$(realpath -m "$4")
shift 4
measures=("$@")
[ ${#measures[@]} -eq 0 ] &&
  measures=(reef-show reef-alone fish mirror-title mirror-sparks finale-bands clipped title mirror-dark pool-streaks
            lake-water wire-ball)
mkdir -p "$out"

run() {  # name, capture arguments...
  local name=$1
  shift
  rm -rf "${out:?}/$name"
  (cd "$data" && "$capture" "$@" --out "$out/$name" >"$out/$name.log" 2>&1) ||
    { echo "$name: demo-capture failed, see $out/$name.log"; return 1; }
}

share() {  # class, frame: the class's share in percent
  "$colourshare" "$2" | awk -v k="$1" 'NR == 1 { for (i = 2; i <= NF; ++i) col[$i] = i; next }
                                       { print $col[k] }'
}

for m in "${measures[@]}"; do
  case $m in
    reef-show)
      run reef-show --fps 30 --from 124 --to 214 --every 60 &&
        echo "reef-show: $("$colourshare" count pale-cyan 0.5 "$out"/reef-show/frame-*.png | tail -n 1)" ;;
    reef-alone)
      run reef-alone --scene 5 --fps 15 --from 2 --to 90 --every 30 &&
        echo "reef-alone: $("$colourshare" count pale-cyan 0.5 "$out"/reef-alone/frame-*.png | tail -n 1)" ;;
    fish)
      run fish --scene 5 --fps 15 --from 69.6 --to 73 --every 5 &&
        for f in "$out"/fish/frame-*.png; do
          echo "fish $(basename "$f"): red $(share red "$f"), yellow $(share yellow "$f")"
        done ;;
    mirror-title)
      run mirror-title --scene 2 --fps 30 --to 1 --at 1 &&
        for f in "$out"/mirror-title/frame-*.png; do
          echo "mirror-title: orange $(share orange "$f"), white $(share white "$f"), dark $(share dark "$f")"
        done ;;
    mirror-sparks)
      run mirror-sparks --scene 2 --fps 30 --to 13 --at 9,11,13 &&
        for f in "$out"/mirror-sparks/frame-*.png; do
          echo "mirror-sparks $(basename "$f"): white $(share white "$f"), orange $(share orange "$f")"
        done ;;
    finale-bands)
      run finale-bands --fps 4 --from 306.5 --to 306.5 &&
        for f in "$out"/finale-bands/frame-*.png; do
          echo "finale-bands: pale-green $(share pale-green "$f"), blue-violet $(share blue-violet "$f")"
        done ;;
    clipped)
      designed=230  # seconds: designed white inside the stretches
      run clipped --fps 30 --from 92 --to 246 --every 60 &&
        { echo "clipped: $(ls "$out"/clipped/frame-*.png |
            awk -F'[-.]' -v d="$designed" '{ t = $(NF - 1) / 30 } (t <= 124 || t >= 216) && t != d' |
            xargs "$colourshare" count clipped 0.2 | tail -n 1)"
          for t in $designed; do
            echo "clipped, designed white: $("$colourshare" grey "$(printf '%s/clipped/frame-%06d.png' "$out" $((t * 30)))")"
          done; } ;;
    title)
      if ! command -v tesseract >/dev/null || ! [ -x /usr/bin/convert ]; then
        echo "title: skipped (tesseract-ocr and imagemagick not installed)"
      else
        run title --fps 30 --from 18 --to 30 &&
          { hits=0 n=0
            for f in "$out"/title/frame-*.png; do
              n=$((n + 1))
              /usr/bin/convert "$f" -crop 800x44+0+304 +repage -separate -evaluate-sequence min \
                -threshold 45% -morphology Open Square:1 -negate -bordercolor white -border 20 \
                -resize 70%x150% "$f.band.png"
              tesseract "$f.band.png" - --psm 7 2>/dev/null | grep -q Tidewater && hits=$((hits + 1))
            done
            echo "title: $hits of $n frames read Tidewater"; }
      fi ;;
    mirror-dark)
      run mirror-dark --fps 30 --from 66 --to 72 &&
        "$colourshare" grey "$out"/mirror-dark/frame-*.png |
        awk '{ g = $4 + 0; n++; if (g < 0.04) low++; if (n == 1 || g < min) { min = g; at = $1 } }
             END { printf "mirror-dark: darkest %.4f (%s), %d of %d frames under 0.04\n", min, at, low, n }' ;;
    lake-water)
      run lake-water --fps 30 --from 48.9 --to 48.9 &&
        for f in "$out"/lake-water/frame-*.png; do
          echo "lake-water: blue-violet $(share blue-violet "$f"), dark $(share dark "$f")"
        done ;;
    wire-ball)
      run wire-ball --fps 30 --from 142 --to 158 --every 60 &&
        { "$colourshare" edges "$out"/wire-ball/frame-*.png | awk '{ s += $3; n++ } END { printf "wire-ball: edges %.2f %%", s / n }'
          "$colourshare" "$out"/wire-ball/frame-*.png | awk 'NR > 1 { s += $2; n++ } END { printf ", pale-cyan %.2f %%\n", s / n }'; } ;;
    pool-streaks)
      run pool-streaks --fps 30 --from 248 --to 258 --every 30 &&
        for f in "$out"/pool-streaks/frame-*.png; do echo "pool-streaks $("$colourshare" streaks "$f")"; done ;;
    *) echo "unknown measure $m" >&2; exit 2 ;;
  esac
done
