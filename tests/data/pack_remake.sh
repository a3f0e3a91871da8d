#!/usr/bin/env bash
# Remaking the data pack (scripts/make_pack.sh, which ./run.sh and ./test.sh run):
# it says why it makes the pack, leaves alone whatever else the folder holds (a
# recording, a folder of frames), removes only pack files the generator no longer
# makes, and never reaches outside the folder through its old inventory.
#
#   pack_remake.sh MAKE_PACK
#
# A small stand-in generator makes the pack, so each remake takes no time and the
# files it makes can change between rows.
set -u
make_pack=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The stand-in: writes the files named in $work/makes ("name content" lines) and
# their inventory, as cksum prints it, like datagen's.
gen=$work/datagen
cat >"$gen" <<'GEN'
#!/usr/bin/env bash
set -e
out=$1
mkdir -p "$out"
cd "$out"
names=()
while read -r name content; do
  mkdir -p "$(dirname "$name")"
  printf '%s\n' "$content" >"$name"
  names+=("$name")
done <"$(dirname "$0")/makes"
cksum -- "${names[@]}" >.inventory
GEN
chmod +x "$gen"
printf '%s\n' "textures/a.jpg one" "textures/b.jpg two" "meshes/c.3dc three" >"$work/makes"

pack=$work/data
remake() { "$make_pack" "$gen" "$pack" 2>&1; }
same() { cmp -s "$1" "$2" || fail "$3"; }

# ---- the first run: there is no pack yet, and it says so
out=$(remake) || fail "first run failed: $out"
[ "$out" = "Making the data pack in $pack (no data pack yet)" ] || fail "first run said: $out"
[ "$(cat "$pack/textures/a.jpg")" = one ] || fail "first run: textures/a.jpg not made"

# ---- a second run with nothing changed says and does nothing
out=$(remake) || fail "unchanged pack: failed: $out"
[ -z "$out" ] || fail "unchanged pack: said '$out'"

# ---- the user's files in the folder, then a pack file changed by one byte
printf 'a recording' >"$pack/show.mp4"
mkdir -p "$pack/frames" && printf 'a frame' >"$pack/frames/frame-000001.png"
printf 'notes' >"$pack/textures/notes.txt"
cp "$pack/show.mp4" "$work/show.orig"
printf 'X' | dd of="$pack/textures/b.jpg" bs=1 seek=1 conv=notrunc status=none
out=$(remake) || fail "changed file: failed: $out"
grep -q "^Making the data pack in $pack (textures/b.jpg differs from what the generator made" <<<"$out" ||
  fail "changed file: said '$out'"
[ "$(cat "$pack/textures/b.jpg")" = two ] || fail "changed file: textures/b.jpg not made again"
same "$pack/show.mp4" "$work/show.orig" "a remake changed or removed the recording show.mp4"
[ "$(cat "$pack/frames/frame-000001.png" 2>/dev/null)" = "a frame" ] || fail "a remake removed the frames folder"
[ "$(cat "$pack/textures/notes.txt" 2>/dev/null)" = notes ] || fail "a remake removed a file in textures/"

# ---- a new generator that no longer makes textures/b.jpg, with the old inventory
# also naming a file outside the pack: the pack file goes, the outside one stays
printf 'precious' >"$work/outside.txt"
mkdir -p "$work/elsewhere" && printf 'precious' >"$work/elsewhere/x.jpg"
printf '1 1 ../outside.txt\n1 1 %s\n1 1 textures/../../elsewhere/x.jpg\n' "$work/elsewhere/x.jpg" >>"$pack/.inventory"
printf '%s\n' "textures/a.jpg one" "meshes/c.3dc three" "meshes/d.asc four" >"$work/makes"
echo "# another generator" >>"$gen"
out=$(remake) || fail "new generator: failed: $out"
[ "$out" = "Making the data pack in $pack (the generator changed)" ] || fail "new generator: said '$out'"
[ ! -e "$pack/textures/b.jpg" ] || fail "new generator: textures/b.jpg, no longer made, is still there"
[ "$(cat "$pack/meshes/d.asc" 2>/dev/null)" = four ] || fail "new generator: meshes/d.asc not made"
[ "$(cat "$work/outside.txt" 2>/dev/null)" = precious ] || fail "an old inventory line ../outside.txt removed a file outside the pack"
[ "$(cat "$work/elsewhere/x.jpg" 2>/dev/null)" = precious ] || fail "an old inventory line removed a file outside the pack"
same "$pack/show.mp4" "$work/show.orig" "a new generator's pack removed the recording"
[ ! -e "$pack.new" ] || fail "the folder the pack was made in is left behind"
out=$(remake) || fail "after the new generator: failed: $out"
[ -z "$out" ] || fail "after the new generator: said '$out'"

# ---- the pack's folder replaced by a link to another folder: the remake puts a
# real folder back and writes nothing, removes nothing, through the link
mkdir -p "$work/linked-meshes" && printf 'precious' >"$work/linked-meshes/c.3dc"
printf 'precious' >"$work/linked-meshes/d.asc"
rm -rf "$pack/meshes" && ln -s "$work/linked-meshes" "$pack/meshes"
printf '%s\n' "textures/a.jpg one" "meshes/c.3dc three" >"$work/makes"
echo "# yet another generator" >>"$gen"
out=$(remake) || fail "linked folder: failed: $out"
[ ! -L "$pack/meshes" ] && [ "$(cat "$pack/meshes/c.3dc" 2>/dev/null)" = three ] ||
  fail "linked folder: meshes/ is not a real folder holding the new meshes/c.3dc"
[ "$(cat "$work/linked-meshes/c.3dc")$(cat "$work/linked-meshes/d.asc")" = preciousprecious ] ||
  fail "linked folder: a file was written or removed through the link"

# ---- a generator that fails leaves the folder as it was and the run failing
printf '%s\n' "textures/a.jpg changed" >"$work/makes"
echo "exit 1" >>"$gen"
cp -r "$pack" "$work/before"
if out=$(remake); then fail "a failing generator: the run succeeded: $out"; fi
diff -r "$work/before" "$pack" >/dev/null || fail "a failing generator changed the folder"

if [ "$failures" -gt 0 ]; then echo "$failures pack remake check(s) failed"; exit 1; fi
echo "pack remakes passed"
