#!/usr/bin/env bash
# Picture tests: renders each moment listed in moments.txt with demo-capture and
# compares it with its reference in references/ (pngdiff's tolerance).
#
#   pictures.sh check  CAPTURE PNGDIFF DATA OUTDIR [SCENE]   fail on any difference (ctest)
#   pictures.sh update CAPTURE PNGDIFF DATA [OUTDIR [SCENE]]  rewrite the references, on
#                                                    purpose; look at every one before committing
# With SCENE only that scene's moments are taken.
# References are 200x150 (800x600 frames shrunk four times).
set -u
mode=$1 capture=$2 pngdiff=$3 data=$4
out=${5:-$(mktemp -d)}
only=${6:-${PICTURE_SCENE:-}}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
failures=0

while read -r name scene time args; do
  case "$name" in ''|'#'*) continue ;; esac
  [ -n "$only" ] && [ "$scene" != "$only" ] && continue
  frames="$out/$name"
  rm -rf "$frames"
  # shellcheck disable=SC2086
  if ! (cd "$data" && "$capture" $args --from "$time" --to "$time" --out "$frames" 2>"$out/$name.log"); then
    echo "FAILED: $name: demo-capture failed: $(tail -n 3 "$out/$name.log")"
    failures=$((failures + 1))
    continue
  fi
  frame=$(ls "$frames"/frame-*.png 2>/dev/null | head -n 1)
  if [ -z "$frame" ]; then
    echo "FAILED: $name: no frame at $time s"
    failures=$((failures + 1))
    continue
  fi
  if [ "$mode" = update ]; then
    "$pngdiff" shrink "$frame" 4 "$here/references/$name.png" && echo "updated references/$name.png"
  elif ! "$pngdiff" compare "$here/references/$name.png" "$frame" "$out/$name-diff.png"; then
    cp "$frame" "$out/$name-frame.png"
    echo "FAILED: $name (scene $scene at $time s): see $out/$name-frame.png and $out/$name-diff.png"
    failures=$((failures + 1))
  fi
done <"$here/moments.txt"

if [ "$failures" -gt 0 ]; then echo "$failures picture(s) differ"; exit 1; fi
echo "pictures match"
