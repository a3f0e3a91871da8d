#!/usr/bin/env bash
# demo-capture.exe reads its command line with mingw-w64's getopt_long, which is not
# glibc's: the same spellings work and each mistake is said the same way, in one
# line and the Try line (no window is needed for any of these).
#
#   command_line.sh PREFIX BUILD_WINDOWS DATA_DIR
set -u
export WINEPREFIX=$1 WINEDEBUG=-all
build=$(cd "$2" && pwd)
data=$3
[ -f "$build/demo-capture.exe" ] || { echo "no $build/demo-capture.exe (scripts/build-windows.sh makes it): skipped"; exit 77; }
command -v wine >/dev/null || { echo "wine is not installed (scripts/setup.sh test installs it): skipped"; exit 77; }
[ -d "$WINEPREFIX" ] || { echo "no Wine prefix $WINEPREFIX (the windows.wine_prefix test makes it): skipped"; exit 77; }
cd "$data" || exit 1
version=$(cat "$build/version.txt")
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# status | the first line of stderr (stdout for --help and --version) | arguments
while IFS='|' read -r status first args; do
  [ -z "$status" ] && continue
  # shellcheck disable=SC2086
  timeout 60 wine "$build/demo-capture.exe" $args >"$WINEPREFIX/out" 2>"$WINEPREFIX/err"; code=$?
  out=$(tr -d '\r' <"$WINEPREFIX/out")
  err=$(tr -d '\r' <"$WINEPREFIX/err" | grep -v '^ALSA')
  [ "$code" = "$status" ] || fail "$args: exit status $code, not $status"
  said=$out
  [ "$status" = 2 ] && said=$err
  [ "$(head -n 1 <<<"$said")" = "$first" ] || fail "$args: said '$(head -n 1 <<<"$said")', not '$first'"
  if [ "$status" = 2 ]; then
    [ "$(wc -l <<<"$err")" = 2 ] && [ "$(tail -n 1 <<<"$err")" = "Try 'demo-capture --help' for more information." ] ||
      fail "$args: not one line and the Try line: $err"
  fi
done <<CASES
0|demo-capture (Tidewater) $version|--version
0|Usage: demo-capture [OPTION]... --out DIR|--he
2|demo-capture: unknown option '--bogus'|--bogus
2|demo-capture: option '--f' is ambiguous: --from, --fps, --fragments|--f 3 --bench
2|demo-capture: --bench takes no value|--bench=1
2|demo-capture: --help takes no value|--help=1
2|demo-capture: --out needs a value (DIR)|--out
2|demo-capture: --out needs a value (DIR)|--out --bench
2|demo-capture: bad value for --fps: '0' (1 to 1000)|--fps=0 --bench
2|demo-capture: unexpected argument 'stray'|--bench stray
2|demo-capture: --fragments counts for --bench only|--fra --out frames
CASES
if [ "$failures" -gt 0 ]; then echo "$failures Windows command-line case(s) failed"; exit 1; fi
echo "demo-capture.exe reads its command line as the Linux build does"
