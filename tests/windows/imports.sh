#!/usr/bin/env bash
# The Windows programs need no DLL beyond those every Windows has: the C and C++
# runtimes are linked in, and nothing of the build machine's comes along.
set -u
build=$1
objdump=x86_64-w64-mingw32-objdump
programs=(demo.exe demo-fixed.exe demo-capture.exe)
for p in "${programs[@]}"; do
  [ -f "$build/$p" ] || { echo "no $build/$p (scripts/build-windows.sh makes it): skipped"; exit 77; }
done
command -v "$objdump" >/dev/null || { echo "no $objdump: skipped"; exit 77; }

allowed=" kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll winmm.dll msvcrt.dll advapi32.dll "
failures=0
for p in "${programs[@]}"; do
  dlls=$("$objdump" -p "$build/$p" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  [ -n "$dlls" ] || { echo "FAILED: $p: no imports found"; failures=$((failures + 1)); continue; }
  echo "$p imports: $(echo $dlls)"
  for dll in $dlls; do
    case $allowed in *" $dll "*) ;; *) echo "FAILED: $p needs $dll, which Windows does not ship"; failures=$((failures + 1)) ;; esac
  done
done
[ "$failures" = 0 ] || exit 1
echo "only system DLLs"
