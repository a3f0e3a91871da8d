#!/usr/bin/env bash
# Times a revision of the show (today's main by default) and the working tree side by
# side, on CPU time per frame (demo-capture --bench: the whole process, every thread),
# and prints each scene's ratio, working tree over revision.
#
#   scripts/compare-speed.sh [REV] [--rounds N] [--fragment-rounds N] [--fps F] [--scene K] [--to SECONDS] [--no-fragments]
#   scripts/compare-speed.sh [REV] --frames [--fps F] [--scene K] [--every N]
#   scripts/compare-speed.sh --layer [--designed] [--rounds N] [--fps F] [--scene K] [--to SECONDS]
#
# --layer times the working tree against itself: the system's GL ("main" columns)
# and our fixed-function layer on OpenGL ES 3 (DEMO_GL=gles3, "tree" columns), the
# same program on the same data pack; no revision is built and no fragments are
# counted (the layer offers no occlusion queries). The layer has no assembly fragment
# programs, so scene 5 draws its overlay by the designed passes there; --designed
# hides GL_ARB_fragment_program from the system's GL too (Mesa's
# MESA_EXTENSION_OVERRIDE), so that both sides draw the same passes.
#
# REV defaults to the merge-base of HEAD with main. Its sources go to
# build-compare/src (only files whose content differs are rewritten, so it builds
# incrementally) and it is built in build-compare/build with its own data pack; the
# working tree is built in build/ as it stands, uncommitted changes included. Both
# are timed by the same instrument: the revision gets the working tree's
# shell/timedemo.h and .cpp, and first, where it lacks them, the timedemo itself (the
# commit that brought it, applied to its shell/ and platform/ folders) and the
# watch around each scene's render with the layer stack's fused-layer counter (the
# commit that brought those, applied to its shell/, toolkit/layer_stack.* and scene
# 5's overlay). Neither changes what is drawn.
#
# On a machine shared with other work the rounds are paired and interleaved (A B,
# B A, A B, ...) within one run of this script, so both programs see the same load;
# the ratio of each round is printed as the median and the spread (lowest-highest)
# over the rounds, for each set of scenes on together (the timeline's, or --scene's
# one) and the show, and the slowest set (of those on for a second or more) is named.
# Then one run of each (--fragment-rounds N: N pairs, interleaved as above) counts
# fragments (GL queries, which cost a little CPU themselves) and measures each scene's
# part of the frames it shares (the GL work finished around each scene's render): per
# scene, per set (and each scene's part of a set's frames) and for the show the CPU
# per frame and its ratio, the layer-fragments per frame (a fused pass counts each
# layer's covered pixels) and the efficiency, the CPU those take at the fill rate
# probed in the same run over the CPU taken; with their medians and spreads over the
# pairs. The whole show at 5 fps (about 1570 frames, two to four minutes a run here)
# by default.
#
# --frames compares pictures instead of times: both render the same frames (one in
# N written, default 10) and build/pngdiff same holds each pair pixel for pixel;
# the frames that differ are listed with how many pixels and by how many levels.
set -euo pipefail
cd "$(dirname "$0")/.."

rev= rounds=3 fragmentRounds=1 fps=5 scene=() fragments=1 frames=0 every=10 to=() layer=0 hide=
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=${2:?}; shift 2 ;;
    --fragment-rounds) fragmentRounds=${2:?}; shift 2 ;;
    --fps) fps=${2:?}; shift 2 ;;
    --scene) scene=(--scene "${2:?}"); shift 2 ;;
    --to) to=(--to "${2:?}"); shift 2 ;;
    --no-fragments) fragments=0; shift ;;
    --frames) frames=1; shift ;;
    --layer) layer=1; fragments=0; shift ;;
    --designed) hide=-GL_ARB_fragment_program; shift ;;
    --every) every=${2:?}; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d'; exit 0 ;;
    -*) echo "compare-speed: unknown option $1" >&2; exit 2 ;;
    *) rev=$1; shift ;;
  esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "compare-speed: --rounds takes a count of 1 or more" >&2; exit 2; }
[[ $fragmentRounds =~ ^[1-9][0-9]*$ ]] || { echo "compare-speed: --fragment-rounds takes a count of 1 or more" >&2; exit 2; }
base=$(git rev-parse --verify "${rev:-$(git merge-base HEAD main)}^{commit}") || {
  echo "compare-speed: no such revision: ${rev:-merge-base with main}" >&2; exit 2; }
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2
out=build-compare
mkdir -p "$out/src" "$out/runs" "$out/frames"
if [ "$layer" = 1 ]; then
  echo "compare-speed: the working tree, system GL against the layer"
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$jobs" --target demo-capture datagen >/dev/null
fi

# ---- the revision's sources, build and data pack -----------------------------------
[ "$layer" = 1 ] || {
echo "compare-speed: building $(git log -1 --format='%h %s' "$base" | cut -c1-70)"
rm -rf "$out/stage" && mkdir -p "$out/stage"
git archive "$base" | tar -x -C "$out/stage"
if [ ! -f "$out/stage/shell/timedemo.cpp" ]; then
  timedemo=$(git log -1 --format=%H --diff-filter=A HEAD -- shell/timedemo.cpp)
  [ -n "$timedemo" ] || { echo "compare-speed: neither revision has the timedemo" >&2; exit 1; }
  git diff "$timedemo^" "$timedemo" -- shell platform | git apply --directory="$out/stage" || {
    echo "compare-speed: the timedemo does not apply to $base" >&2; exit 1; }
fi
if ! grep -q sceneRenderWatch "$out/stage/shell/registry.h"; then
  watch=$(git log --reverse --format=%H -S sceneRenderWatch HEAD -- shell/registry.h | head -1)
  [ -n "$watch" ] || { echo "compare-speed: commit the watch around each scene's render first" >&2; exit 1; }
  git diff "$watch^" "$watch" -- shell toolkit/layer_stack.h toolkit/layer_stack.cpp scenes/glow_reef/overlay.cpp |
    git apply --directory="$out/stage" || {
    echo "compare-speed: the scene watch and the fused-layer counter do not apply to $base" >&2; exit 1; }
fi
cp shell/timedemo.h shell/timedemo.cpp "$out/stage/shell/"
(cd "$out/stage" && find . -type f) | while read -r f; do
  if ! cmp -s "$out/stage/$f" "$out/src/$f"; then
    mkdir -p "$(dirname "$out/src/$f")" && cp "$out/stage/$f" "$out/src/$f"
  fi
done
(cd "$out/src" && find . -type f) | while read -r f; do [ -e "$out/stage/$f" ] || rm -f "$out/src/$f"; done
rm -rf "$out/stage"
cmake -S "$out/src" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out/build" -j "$jobs" --target demo-capture datagen >/dev/null
sum=$(sha256sum "$out/build/datagen" | cut -d' ' -f1)
if [ "$(cat "$out/build/data/.generated" 2>/dev/null)" != "$sum" ]; then
  echo "compare-speed: making the revision's data pack"
  rm -rf "$out/build/data"
  "$out/build/datagen" "$out/build/data" >/dev/null
  echo "$sum" > "$out/build/data/.generated"
fi
}

echo "compare-speed: building the working tree"
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target demo-capture datagen >/dev/null
[ -f build/data/.inventory ] || { echo "compare-speed: no data pack in build/data (run ./run.sh or ./test.sh once)" >&2; exit 1; }

# ---- frames --------------------------------------------------------------------
if [ "$frames" = 1 ]; then
  cmake --build build -j "$jobs" --target pngdiff >/dev/null
  for side in main tree; do
    dir=build
    [ "$side" = main ] && dir=$out/build
    rm -rf "$out/frames/$side"
    echo "compare-speed: rendering the $side frames"
    (cd "$dir/data" && ../demo-capture --fps "$fps" --every "$every" "${scene[@]}" "${to[@]}" --out "$OLDPWD/$out/frames/$side" \
      2>/dev/null) || { echo "compare-speed: the $side capture failed" >&2; exit 1; }
  done
  same=0 differ=0
  while read -r name time; do
    if result=$(build/pngdiff same "$out/frames/main/$name" "$out/frames/tree/$name"); then
      same=$((same + 1))
    else
      differ=$((differ + 1))
      echo "at $time s: ${result#*: }"
    fi
  done < "$out/frames/main/frames.txt"
  echo "frames: $same the same pixels, $differ differ"
  exit 0
fi

# ---- rounds --------------------------------------------------------------------
run() {  # SIDE FILE [ARGS...]
  local side=$1 file=$2; shift 2
  local dir=build gl=gl
  [ "$side" = main ] && [ "$layer" = 0 ] && dir=$out/build
  [ "$side" = tree ] && [ "$layer" = 1 ] && gl=gles3
  (cd "$dir/data" && DEMO_GL=$gl MESA_EXTENSION_OVERRIDE=$hide ../demo-capture --bench --fps "$fps" "${scene[@]}" "${to[@]}" "$@" > "$OLDPWD/$file" 2>/dev/null) || {
    echo "compare-speed: the $side run failed" >&2; exit 1; }
}
rm -f "$out"/runs/*
for r in $(seq 1 "$rounds"); do
  order=(main tree)
  [ $((r % 2)) = 0 ] && order=(tree main)
  for side in "${order[@]}"; do
    echo "compare-speed: round $r of $rounds, $side"
    run "$side" "$out/runs/$side-$r.txt"
  done
done
if [ "$fragments" = 1 ]; then
  for r in $(seq 1 "$fragmentRounds"); do
    order=(main tree)
    [ $((r % 2)) = 0 ] && order=(tree main)
    for side in "${order[@]}"; do
      echo "compare-speed: fragments, round $r of $fragmentRounds, $side"
      run "$side" "$out/runs/fragments-$side-$r.txt" --fragments
    done
  done
fi

# ---- report --------------------------------------------------------------------
# Rows: "NAME  N frames  median W ms  95th W ms  CPU mean C ms  median C ms [M Mpix (offscreen O, fused +F)  efficiency E %]"
# Plain runs have rows per set and the show; runs with fragments also rows per scene.
awk -v rounds="$rounds" -v fragmentRounds="$fragmentRounds" -v fragments="$fragments" -v fps="$fps" '
  function field(line, word,   n, i, parts) {  # the number after `word`
    n = split(line, parts, /[ \t]+/)
    for (i = 1; i < n; i++) if (parts[i] == word) return parts[i + 1]
    return ""
  }
  function rowName(line) { sub(/ +[0-9]+ frames .*/, "", line); return line }
  function frameCount(line) { sub(/ frames .*/, "", line); sub(/.* /, "", line); return line }
  function median(values, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
      t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  / frames +median / {
    file = FILENAME; sub(/.*\//, "", file); sub(/\.txt$/, "", file)
    name = rowName($0)
    if (file ~ /^fragments-/) {
      split(file, p, "-"); side = p[2]; r = p[3]
      if (!(name in fseen)) { fseen[name] = 1; forder[++fnames] = name }
      fcpu[side, name, r] = field($0, "mean")
      mp[side, name] = $0; sub(/ Mpix.*/, "", mp[side, name]); sub(/.* /, "", mp[side, name])
      eff[side, name, r] = field($0, "efficiency")
      next
    }
    if (!(name in seen)) { seen[name] = 1; order[++names] = name }
    split(file, p, "-"); side = p[1]; r = p[2]
    cpu[side, name, r] = field($0, "mean")
    count[side, name] = frameCount($0)
  }
  /^fill rate/ {
    file = FILENAME; sub(/.*fragments-/, "", file); sub(/\.txt$/, "", file); split(file, p, "-")
    rate[p[1], p[2]] = $0; sub(/.*: /, "", rate[p[1], p[2]]); sub(/ .*/, "", rate[p[1], p[2]])
  }
  function spread(values, n,   lo, hi, i) {  # "median lowest-highest"
    lo = values[1]; hi = values[1]
    for (i = 2; i <= n; i++) { if (values[i] < lo) lo = values[i]; if (values[i] > hi) hi = values[i] }
    return sprintf(format, median(values, n), lo, hi)
  }
  END {
    printf "%-30s %8s %10s %10s %8s %14s\n", "CPU per frame, paired rounds", "frames", "main ms", "tree ms", "ratio", "spread"
    slowest = ""
    for (i = 1; i <= names; i++) {
      name = order[i]; n = 0
      for (r = 1; r <= rounds; r++) {
        if (!((("main", name, r) in cpu) && (("tree", name, r) in cpu))) continue
        n++; ratio[n] = cpu["tree", name, r] / cpu["main", name, r]; a[n] = cpu["main", name, r]; b[n] = cpu["tree", name, r]
      }
      if (n == 0) continue
      lo = ratio[1]; hi = ratio[1]
      for (r = 2; r <= n; r++) { if (ratio[r] < lo) lo = ratio[r]; if (ratio[r] > hi) hi = ratio[r] }
      line[name] = sprintf("%-30s %8s %10.2f %10.2f %8.3f %6.3f-%-7.3f", name, count["main", name], median(a, n), median(b, n), median(ratio, n), lo, hi)
      print line[name]
      if (name ~ /^set / && count["main", name] + 0 >= fps + 0 && (slowest == "" || median(a, n) > slowestMs)) { slowest = name; slowestMs = median(a, n) }
    }
    if (slowest != "") printf "slowest set in main (of those on for 1 s or more):\n%s\n", line[slowest]
    if (!fragments) exit
    printf "\n%-30s %10s %10s %18s %9s %9s %12s %12s\n", "with fragments, paired rounds", "main ms", "tree ms", "ratio", "main Mpix", "tree Mpix", "main eff %", "tree eff %"
    for (i = 1; i <= fnames; i++) {
      name = forder[i]; n = 0
      for (r = 1; r <= fragmentRounds; r++) {
        if (!((("main", name, r) in fcpu) && (("tree", name, r) in fcpu))) continue
        n++; a[n] = fcpu["main", name, r]; b[n] = fcpu["tree", name, r]; ratio[n] = a[n] > 0 ? b[n] / a[n] : 0
        ea[n] = eff["main", name, r]; eb[n] = eff["tree", name, r]
      }
      if (n == 0) continue
      format = "%5.3f %5.3f-%-5.3f"; q = spread(ratio, n)
      format = "%3.0f %3.0f-%-3.0f"; qa = spread(ea, n); qb = spread(eb, n)
      printf "%-30s %10.2f %10.2f %18s %9s %9s %12s %12s\n", name, median(a, n), median(b, n), q, mp["main", name], mp["tree", name], qa, qb
    }
    for (r = 1; r <= fragmentRounds; r++) { ra[r] = rate["main", r]; rb[r] = rate["tree", r] }
    format = "%.1f (%.1f-%.1f)"
    printf "fill rate probed, Mpix per CPU-second: main %s, tree %s\n", spread(ra, fragmentRounds), spread(rb, fragmentRounds)
    printf "(Mpix: layer-fragments, a fused pass counting each layer; scene rows: each scene'"'"'s measured part)\n"
  }' "$out"/runs/*.txt
