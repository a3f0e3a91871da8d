#!/usr/bin/env bash
# One table of damaged data files: each is put into a copy of the data pack and
# the scene that reads it is captured alone. Every one must end the run with status
# 1 and exactly one line naming the file and what is wrong with it, at once (a
# picture whose header claims 8192x8192 must not take half a minute to refuse).
#
#   damaged_files.sh DEMO_CAPTURE DATA_DIR
set -u
capture=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# ---- damages: each changes the file $1 of the pack copy in place -----------------

size_of() { stat -c %s "$1"; }
cut_to() { head -c "$2" "$1" >"$1.cut" && mv "$1.cut" "$1"; }                        # first N bytes
cut_at() { cut_to "$1" $(( $(size_of "$1") * $2 / 100 )); }                         # first N percent
put_bytes() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }  # octal escapes at offset
# The frame header's height and width (after 0xFF 0xC0 or 0xC2) made 8192 x 8192.
claim_8192() {
  local at
  at=$(LC_ALL=C grep -obUaP '\xff[\xc0\xc2]' "$1" | head -1 | cut -d: -f1)
  put_bytes "$1" $((at + 5)) '\040\000\040\000'
}
edit_text() { LC_ALL=C sed -i "$2" "$1"; }
garbage() { printf 'garbage, not a data file\n' >"$1"; }

# ---- the table ---------------------------------------------------------------------
# file | scene that reads it | damage (a function above, given the file first) | what the line says
cases=$(cat <<'CASES'
textures/superfilm3.jpg|10|cut_at 40|the data ends before the last scan \(decoder error -234\)
textures/none.jpg|10|cut_at 60|the data ends before the last scan \(decoder error -234\)
textures/none.jpg|10|cut_to 700|the data ends before the last scan \(decoder error -234\)
textures/loading.jpg|10|cut_at 50|the data ends before the last scan \(decoder error -234\)
textures/loading.jpg|10|claim_8192|a scan's data ends before the picture's size is filled \(decoder error -235\)
textures/none.jpg|10|claim_8192|a scan's data ends before the picture's size is filled \(decoder error -235\)
textures/none.jpg|10|garbage|not a JPEG file: no start-of-image marker in the first 512 bytes \(decoder error -217\)
meshes/hedra1.3dc|6|rm|cannot open
meshes/hedra1.3dc|6|dangling|cannot open
meshes/hedra1.3dc|6|cut_at 50|file shorter than its counts announce
meshes/hedra1.3dc|6|put_bytes 8 \000\000\300\177|a position or normal is not a finite number
meshes/hedra1.3dc|6|put_bytes 0 \377\377\377\377|negative vertex or triangle count
meshes/hedra1.3dc|6|fifo|not a regular file
meshes/extrat1.asc|5|garbage|it holds no object
meshes/extrat1.asc|5|cut_at 50|the file ends inside an object
meshes/extrat1.asc|5|cut_to 0|it holds no object
meshes/extrat1.asc|5|edit_text 0,/X:[-0-9.]*/s//X:1e300/|a coordinate is not a finite number
meshes/extrat1.asc|5|edit_text s/Vertices:\s*1200/Vertices:99999999999/|a vertex or face count is negative or too large
meshes/extrat1.asc|5|edit_text s/Vertices:\s*1200/Vertices:-3/|a vertex or face count is negative or too large
meshes/empty.asc|5|edit_text 0,/A:0\b/s//A:999999/|a face names a vertex outside its object
CASES
)

dangling() { rm "$1" && ln -s "$work/nowhere" "$1"; }
fifo() { rm "$1" && mkfifo "$1"; }

# One pack of links to the real files; each case puts a damaged copy of its file in
# place of the link, and the link back afterwards.
pack=$work/pack
mkdir -p "$pack/textures" "$pack/meshes"
for f in "$data"/textures/* "$data"/meshes/*; do ln -s "$f" "$pack/${f#"$data"/}"; done

n=0
while IFS='|' read -r file scene damage says; do
  n=$((n + 1))
  before=$failures
  rm "$pack/$file" && cp "$data/$file" "$pack/$file"
  read -ra words <<<"$damage"
  "${words[0]}" "$pack/$file" "${words[@]:1}"
  label="$file, $damage"
  out=$(cd "$pack" && timeout 60 "$capture" --scene "$scene" --to 0.25 --fps 4 --bench 2>&1 </dev/null >/dev/null)
  code=$?
  [ "$code" = 1 ] || fail "$label: exit status $code, not 1"
  lines=$(grep -cE "^demo-capture: (texture|mesh) " <<<"$out")
  [ "$lines" = 1 ] || fail "$label: $lines lines from the show, not 1"
  kind=texture
  [[ $file == meshes/* ]] && kind=mesh
  grep -Eq "^demo-capture: $kind $file: $says$" <<<"$out" || fail "$label: not said as expected ($says)"
  [ "$failures" = "$before" ] || echo "  it said: $out"
  rm -f "$pack/$file" && ln -s "$data/$file" "$pack/$file"
done <<<"$cases"

if [ "$failures" -gt 0 ]; then echo "$failures check(s) of $n damaged files failed"; exit 1; fi
echo "all $n damaged files refused by name"
