#!/usr/bin/env bash
# Every program answers --help and --version as command-line tools do: status 0, on
# stdout, nothing on stderr; the help within 79 columns with its usage, examples and
# exit statuses; the version line "PROGRAM (Tidewater) VERSION" with the build's one
# version. A mistake on the line is one line naming the program, then the Try line,
# status 2. None of this needs a display or the data pack.
#
#   help_and_version.sh VERSION_FILE PROGRAM_PATH...
set -u
version=$(cat "$1")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for path in "$@"; do
  name=$(basename "$path")
  for ask in --help -h; do
    out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$path" $ask 2>"$work/err"); code=$?
    [ "$code" = 0 ] || fail "$name $ask: exit status $code, not 0"
    [ -s "$work/err" ] && fail "$name $ask: wrote to stderr: $(cat "$work/err")"
    wide=$(awk 'length > 79' <<<"$out")
    [ -z "$wide" ] || fail "$name $ask: lines wider than 79 columns: $wide"
    for section in "^Usage: $name " "^Examples:$" "^Exit status:$" "^  0 " "^  2 "; do
      grep -Eq "$section" <<<"$out" || fail "$name $ask: no /$section/ in the help"
    done
  done
  for ask in --version -V; do
    out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$path" $ask 2>"$work/err"); code=$?
    [ "$code" = 0 ] || fail "$name $ask: exit status $code, not 0"
    [ "$(head -n 1 <<<"$out")" = "$name (Tidewater) $version" ] || fail "$name $ask: '$out', not version $version"
  done
  out=$(cd "$work" && "$path" --no-such-option 2>&1 >/dev/null); code=$?
  [ "$code" = 2 ] || fail "$name --no-such-option: exit status $code, not 2"
  [ "$(wc -l <<<"$out")" = 2 ] && grep -q "^$name: " <<<"$out" &&
    [ "$(tail -n 1 <<<"$out")" = "Try '$name --help' for more information." ] ||
    fail "$name --no-such-option: not one line naming the program and the Try line: $out"
  [ -e "$work/--no-such-option" ] && fail "$name took the option for a folder to write"
done
if [ "$failures" -gt 0 ]; then echo "$failures help or version check(s) failed"; exit 1; fi
echo "$# programs answer --help and --version"
