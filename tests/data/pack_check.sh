#!/usr/bin/env bash
# The data pack's check against the generator's inventory (scripts/check_pack.sh,
# which ./run.sh and ./test.sh run before the show): a whole pack passes silently;
# a file changed in place, cut short or missing, or a missing inventory, is named.
#
#   pack_check.sh CHECK_PACK DATA_DIR
set -u
check=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

pack=$work/pack
cp -r "$data" "$pack"
out=$("$check" "$pack"); code=$?
[ "$code" = 0 ] && [ -z "$out" ] || fail "the whole pack: status $code, said: $out"

# Hostile inventories and links: the check must not read outside the pack.
printf 'outside\n' >"$work/outside.txt"
outside_line() { (cd "$pack" && cksum ../outside.txt >>.inventory); }
absolute_line() { cksum "$work/outside.txt" >>"$1"; }
dotted_line() { (cd "$pack" && cksum textures/../textures/loading.jpg >>.inventory); }
linked_outside() { cp -r "$1" "$work/copy-of-${1##*/}" && rm -rf "$1" && ln -s "$work/copy-of-${1##*/}" "$1"; }
flip_a_byte() { printf 'X' | dd of="$1" bs=1 seek=600 conv=notrunc status=none; }
cut_short() { head -c 1000 "$1" >"$1.cut" && mv "$1.cut" "$1"; }

# file | damage | what the check says (the file is put back after each case)
while IFS='|' read -r file damage says; do
  "$damage" "$pack/$file"
  out=$("$check" "$pack"); code=$?
  [ "$code" = 1 ] || fail "$file, $damage: status $code, not 1"
  grep -Eq "$says" <<<"$out" || fail "$file, $damage: said '$out', not /$says/"
  rm -rf "${pack:?}/$file" && cp -r "$data/$file" "$pack/$file"
done <<'CASES'
textures/loading.jpg|flip_a_byte|^textures/loading.jpg differs from what the generator made \(checksum [0-9]+, not [0-9]+\)$
meshes/geo5.3dc|cut_short|^meshes/geo5.3dc has 1000 bytes, not [0-9]+$
meshes/Brennic-Tidewater.ogg|rm|^meshes/Brennic-Tidewater.ogg is missing or cannot be read$
.inventory|rm|^the generator's inventory \(.inventory\) is missing$
.inventory|outside_line|^.inventory line [0-9]+ names '../outside.txt', not a plain name inside the pack$
.inventory|absolute_line|^.inventory line [0-9]+ names '/.*/outside.txt', not a plain name inside the pack$
.inventory|dotted_line|^.inventory line [0-9]+ names 'textures/../textures/loading.jpg', not a plain name inside the pack$
textures/loading.jpg|linked_outside|^textures/loading.jpg \(.inventory line 1\) is a link, not the pack's own file$
meshes|linked_outside|^meshes \(.inventory line [0-9]+\) is a link, not the pack's own file$
CASES

if [ "$failures" -gt 0 ]; then echo "$failures pack check(s) failed"; exit 1; fi
echo "pack checks passed"
