#!/usr/bin/env bash
# Every Debian package that scripts/setup.sh installs is named in the README's
# table of what the scripts install, and the table names nothing it does not
# install, so a user reading it knows what set-up puts on the machine.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
# The words inside setup.sh's package arrays.
installed=$(sed -n '/^[a-z_]*_packages=(/,/)/p' scripts/setup.sh | sed 's/^[a-z_]*_packages=(//; s/)//; s/#.*//' |
            tr ' ' '\n' | grep -v '^$' | sort -u)
# The package names in the README's table rows (the second column).
listed=$(sed -n '/^## What the scripts install/,/^## /p' README.md | grep '^| [a-z]' | cut -d'|' -f3 |
         tr ' ,' '\n\n' | grep -E '^[a-z0-9][a-z0-9.+-]+$' | grep -vxE 'also|and|for|the|tests' | sort -u)
[ -n "$installed" ] || { echo "no package arrays found in scripts/setup.sh"; exit 1; }
missing=$(comm -23 <(echo "$installed") <(echo "$listed"))
extra=$(comm -13 <(echo "$installed") <(echo "$listed"))
status=0
[ -z "$missing" ] || { echo "installed by scripts/setup.sh but not in the README:" $missing; status=1; }
[ -z "$extra" ] || { echo "in the README but not installed by scripts/setup.sh:" $extra; status=1; }
[ $status = 0 ] && echo "the README lists the $(echo "$installed" | wc -l) packages set-up installs"
exit $status
