#!/usr/bin/env bash
# The Windows programs' resources, read back with the resource compiler's
# decompiler: each carries a manifest (per-monitor DPI awareness, the version 6
# common controls, the supported Windows versions), the show's icon in four sizes
# and version information with the build's one version; demo.exe also its dialog.
set -u
build=$1
windres=x86_64-w64-mingw32-windres
programs=(demo demo-fixed demo-capture)
for p in "${programs[@]}"; do
  [ -f "$build/$p.exe" ] || { echo "no $build/$p.exe (scripts/build-windows.sh makes it): skipped"; exit 77; }
done
command -v "$windres" >/dev/null || { echo "no $windres: skipped"; exit 77; }
version=$(cat "$build/version.txt")
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for p in "${programs[@]}"; do
  exe=$build/$p.exe
  rc=$("$windres" -i "$exe" -O rc 2>&1) || { fail "$p.exe: $windres cannot read its resources: $rc"; continue; }
  grep -q '^1 24 /\* RT_MANIFEST \*/' <<<"$rc" || fail "$p.exe: no manifest (RT_MANIFEST 1)"
  grep -q '^1 14 /\* RT_GROUP_ICON \*/' <<<"$rc" || fail "$p.exe: no icon"
  grep -q 'Has 4 elements' <<<"$rc" || fail "$p.exe: the icon has not its four sizes"
  for value in "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" \
               "\"OriginalFilename\", \"$p.exe\"" "\"ProductName\", \"Kestro - Tidewater\""; do
    grep -qF "VALUE $value" <<<"$rc" || fail "$p.exe: version information lacks $value"
  done
  grep -Eq '^ FILEVERSION [0-9]+, [0-9]+, [0-9]+, 0$' <<<"$rc" || fail "$p.exe: no numeric FILEVERSION"
  if [ "$p" = demo ]; then
    grep -q '^101 DIALOGEX' <<<"$rc" || fail "demo.exe: no start-up dialog"
  fi
  # The manifest is stored as its text.
  for part in '>PerMonitorV2, PerMonitor</dpiAwareness>' '>true/pm</dpiAware>' \
              'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
              '{e2011457-1546-43c5-a5fe-008deee3d3f0}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
              '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' \
              '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' 'level="asInvoker"'; do
    grep -aqF "$part" "$exe" || fail "$p.exe: the manifest lacks $part"
  done
done
[ "$failures" = 0 ] || exit 1
echo "manifest, icon and version $version in every Windows program"
