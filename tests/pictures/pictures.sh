#!/usr/bin/env bash
# Picture tests: renders each moment listed in moments.txt with demo-capture and
# compares it with its reference in references/ (pngdiff's tolerance).
#
#   pictures.sh check  CAPTURE PNGDIFF DATA OUTDIR [SCENE]   fail on any difference (ctest)
#   pictures.sh update CAPTURE PNGDIFF DATA [OUTDIR [SCENE]]  rewrite the references, on
#                                                    purpose; look at every one before committing
# With SCENE only that scene's single-scene moments are taken; SCENE "show" takes the
# show-mode moments (lines whose capture arguments have no --scene).
# References are 200x150 (800x600 frames shrunk four times).
# colours.txt holds looks a moment must keep (a colour class's share of the frame,
# measured by colourshare, built beside pngdiff); both modes check them on the
# captured frame, so a reference is never rewritten to a frame that lost its look.
set -u
mode=$1 capture=$2 pngdiff=$3 data=$4
out=${5:-$(mktemp -d)}
only=${6:-${PICTURE_SCENE:-}}
here=$(cd "$(dirname "$0")" && pwd)
colourshare=$(dirname "$pngdiff")/colourshare
mkdir -p "$out"
failures=0

# Checks the frame of moment NAME against its lines in colours.txt; 1 when one fails.
check_colours() {  # name frame
  local ok=0 cname class side share
  while read -r cname class side share; do
    case "$cname" in ''|'#'*) continue ;; esac
    [ "$cname" = "$1" ] || continue
    "$colourshare" check "$2" "$class" "$side" "$share" >/dev/null || {
      echo "FAILED: $1: $("$colourshare" check "$2" "$class" "$side" "$share")"
      ok=1
    }
  done <"$here/colours.txt"
  return $ok
}

# Moments that share their capture arguments are rendered by one capture run, from
# the start to the latest moment, writing only the moments' frames; every moment then takes
# the frame captured at its time (frames.txt lists each frame with its time). All
# show-mode moments share one run from the start of the show, whatever scene they
# look at, so the show is rendered once however many moments it has.
group_of() {  # scene args -> the group's key: "show|ARGS" or "K|ARGS"
  case " $2 " in *" --scene "*) echo "$1|$2" ;; *) echo "show|$2" ;; esac
}
groups=()
while read -r name scene time args; do
  case "$name" in ''|'#'*) continue ;; esac
  key=$(group_of "$scene" "$args")
  [ -n "$only" ] && [ "${key%%|*}" != "$only" ] && continue
  found=0
  for g in "${groups[@]}"; do [ "$g" = "$key" ] && found=1; done
  [ "$found" = 0 ] && groups+=("$key")
done <"$here/moments.txt"

group_index=0
for key in "${groups[@]}"; do
  group_index=$((group_index + 1))
  scene=${key%%|*}
  args=${key#*|}
  # The group's moments, and its time span.
  names=() times=()
  while read -r name mscene time margs; do
    case "$name" in ''|'#'*) continue ;; esac
    [ "$(group_of "$mscene" "$margs")" = "$key" ] || continue
    names+=("$name") times+=("$time")
  done <"$here/moments.txt"
  from=$(printf '%s\n' "${times[@]}" | sort -g | head -n 1)
  to=$(printf '%s\n' "${times[@]}" | sort -g | tail -n 1)
  frames="$out/$scene-run$group_index"
  rm -rf "$frames"
  at=$(IFS=,; echo "${times[*]}")
  # shellcheck disable=SC2086
  if ! (cd "$data" && "$capture" $args --from "$from" --to "$to" --at "$at" --out "$frames" 2>"$frames.log"); then
    echo "FAILED: ${names[*]}: demo-capture failed: $(tail -n 3 "$frames.log")"
    failures=$((failures + ${#names[@]}))
    continue
  fi
  for k in "${!names[@]}"; do
    name=${names[$k]} time=${times[$k]}
    frame=$(awk -v t="$time" '{ d = $2 - t; if (d < 0) d = -d; if (d < 1e-6) { print $1; exit } }' "$frames/frames.txt" 2>/dev/null)
    if [ -z "$frame" ]; then
      echo "FAILED: $name: no frame at $time s"
      failures=$((failures + 1))
      continue
    fi
    frame="$frames/$frame"
    if ! check_colours "$name" "$frame"; then
      cp "$frame" "$out/$name-frame.png"
      failures=$((failures + 1))
      continue
    fi
    if [ "$mode" = update ]; then
      "$pngdiff" shrink "$frame" 4 "$here/references/$name.png" && echo "updated references/$name.png"
    elif ! "$pngdiff" compare "$here/references/$name.png" "$frame" "$out/$name-diff.png"; then
      cp "$frame" "$out/$name-frame.png"
      echo "FAILED: $name ($scene at $time s): see $out/$name-frame.png and $out/$name-diff.png"
      failures=$((failures + 1))
    fi
  done
  rm -rf "$frames"
done

if [ "$failures" -gt 0 ]; then echo "$failures picture(s) differ"; exit 1; fi
echo "pictures match"
