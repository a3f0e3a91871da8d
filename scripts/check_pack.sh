#!/usr/bin/env bash
# Compares every file of a data pack with the generator's inventory of it: the
# .inventory that datagen writes beside the files, one line per file as cksum
# prints it (checksum, size in bytes, name). Prints what is wrong with the first
# file that differs, and exits 1; exits 0, silently, when every file matches.
#
#   scripts/check_pack.sh DIR
set -uo pipefail
dir=${1:?usage: scripts/check_pack.sh DIR}
cd "$dir" 2>/dev/null || { echo "$dir does not exist"; exit 1; }
[ -s .inventory ] || { echo "the generator's inventory (.inventory) is missing"; exit 1; }
# Only plain names inside the pack, reached through no link: an inventory line must
# not make the check read a file outside the folder, nor a link pass for the file.
line=0
while read -r sum size name; do
  line=$((line + 1))
  case /$name/ in
    //* | *//* | */./* | */../*)
      echo ".inventory line $line names '$name', not a plain name inside the pack"
      exit 1 ;;
  esac
  [[ $sum =~ ^[0-9]+$ && $size =~ ^[0-9]+$ ]] || { echo ".inventory line $line is not 'checksum size name'"; exit 1; }
  part=
  IFS=/ read -ra steps <<<"$name"
  for step in "${steps[@]}"; do
    part=${part:+$part/}$step
    if [ -L "$part" ]; then
      echo "$part (.inventory line $line) is a link, not the pack's own file"
      exit 1
    fi
  done
done < .inventory
# One cksum for the whole pack; a file it cannot read is simply not in its answer.
mapfile -t names < <(cut -d' ' -f3- .inventory)
declare -A found
while read -r sum size name; do
  found[$name]="$sum $size"
done < <(cksum -- "${names[@]}" 2>/dev/null)
while read -r sum size name; do
  if [ -z "${found[$name]+set}" ]; then
    echo "$name is missing or cannot be read"
    exit 1
  fi
  read -r got_sum got_size <<<"${found[$name]}"
  if [ "$got_size" != "$size" ]; then
    echo "$name has $got_size bytes, not $size"
    exit 1
  fi
  if [ "$got_sum" != "$sum" ]; then
    echo "$name differs from what the generator made (checksum $got_sum, not $sum)"
    exit 1
  fi
done < .inventory
