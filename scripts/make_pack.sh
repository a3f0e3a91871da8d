#!/usr/bin/env bash
# Makes the data pack in DIR when it is not the one DATAGEN makes: when there is no
# pack yet, when the generator binary is not the one that made it (its checksum is
# kept in DIR/.generated), or when a file of the pack differs from the generator's
# inventory of it (scripts/check_pack.sh), saying which.
#
#   scripts/make_pack.sh DATAGEN DIR
#
# The pack is made in a fresh folder beside DIR and its files are then moved into
# DIR one by one, each replacing its namesake. Only the files the pack consists of
# (its inventory, old and new) are touched: anything else in DIR, a recording or a
# folder of frames, stays. The stamp goes first and comes back last, so a run that
# fails or is interrupted half-way leaves no stamp and the next one makes the pack
# again.
set -euo pipefail
datagen=${1:?usage: scripts/make_pack.sh DATAGEN DIR}
dir=${2:?usage: scripts/make_pack.sh DATAGEN DIR}
here=$(cd "$(dirname "$0")" && pwd)

stamp=$dir/.generated
sum=$(sha256sum "$datagen" | cut -d' ' -f1)
why=
if [ ! -f "$dir/.inventory" ]; then
  why="no data pack yet"
elif [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$sum" ]; then
  why="the generator changed"
else
  why=$("$here/check_pack.sh" "$dir") || true
fi
[ -n "$why" ] || exit 0

echo "Making the data pack in $dir ($why)"
new=$dir.new
rm -rf "$new"
"$datagen" "$new"

# A name of the pack's own: relative, inside the pack, no empty or dot component.
# An old inventory that says otherwise names nothing to remove.
plain_name() {
  case /$1/ in
    *//* | */./* | */../*) return 1 ;;
  esac
  [ -n "$1" ]
}

# Whether no folder on the way to a name in DIR is a link.
through_no_link() {
  local part= step
  IFS=/ read -ra steps <<<"$(dirname -- "$1")"
  for step in "${steps[@]}"; do
    [ "$step" = . ] && continue
    part=$part/$step
    [ ! -L "$dir$part" ] || return 1
  done
}

mkdir -p "$dir"
rm -f "$stamp"
# Files of the old pack that the new one no longer has.
if [ -f "$dir/.inventory" ]; then
  while read -r _ _ name; do
    if plain_name "$name" && through_no_link "$name" && [ ! -e "$new/$name" ] && [ ! -d "$dir/$name" ]; then
      rm -f -- "$dir/$name"
    fi
  done <"$dir/.inventory"
fi
# The pack's own folders are real folders of DIR: one that is a link (or not a
# folder) is replaced, so that no file lands outside DIR through it.
own_folder() {
  local part= step
  IFS=/ read -ra steps <<<"$1"
  for step in "${steps[@]}"; do
    part=$part/$step
    if [ -L "$dir$part" ] || { [ -e "$dir$part" ] && [ ! -d "$dir$part" ]; }; then
      rm -f -- "$dir$part"
    fi
    mkdir -p -- "$dir$part"
  done
}
while read -r _ _ name; do
  folder=$(dirname -- "$name")
  [ "$folder" = . ] || own_folder "$folder"
  mv -fT -- "$new/$name" "$dir/$name"
done <"$new/.inventory"
mv -fT -- "$new/.inventory" "$dir/.inventory"
rm -rf "$new"
echo "$sum" >"$stamp"
