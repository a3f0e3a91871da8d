#!/usr/bin/env bash
# Builds the show for Windows with Debian's mingw-w64 into build-windows/ and packs
# build-windows/tidewater-windows.zip: demo.exe, demo-fixed.exe, demo-capture.exe,
# the data pack (made by the Linux build's generator) beside them, as the show reads
# it from its working folder, and README.txt for the Windows user.
#
#   scripts/build-windows.sh             packages, data pack, programs and the zip
#   scripts/build-windows.sh --programs  the three programs only (scripts/setup.sh test)
set -euo pipefail
cd "$(dirname "$0")/.."

programs_only=0
[ "${1:-}" = --programs ] && programs_only=1
[ "$programs_only" = 1 ] || scripts/setup.sh windows

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-windows -j "$jobs" --target demo demo-fixed demo-capture
[ "$programs_only" = 1 ] && exit 0

stage=build-windows/package/tidewater
rm -rf build-windows/package
mkdir -p "$stage"
cp build-windows/demo.exe build-windows/demo-fixed.exe build-windows/demo-capture.exe "$stage/"
cp -r build/data/textures build/data/meshes "$stage/"
# Windows' own line ends, so Notepad shows it as written.
sed 's/$/\r/' >"$stage/README.txt" <<'TEXT'
Kestro - Tidewater, for Windows

A real-time show: about five minutes of animated 3D scenes to a soundtrack. It
needs OpenGL (any graphics driver of the last fifteen years) and nothing else to
install. Keep the files together: the programs read textures\ and meshes\ from
the folder they are started in.

  demo.exe         asks for the screen size (640x480 or 800x600) and for music,
                   then plays fullscreen (or in a window, if you prefer when asked).
  demo-fixed.exe   starts at once in 800x600 with music.

Escape or the window's close box ends the show early; it ends by itself after
314 seconds. Without a sound device it plays silently, keeping its timing.

demo-capture.exe renders any moment of the show to PNG pictures without showing
a window. Run it from a Command Prompt in this folder:

  demo-capture --help
  demo-capture --from 12 --to 13 --fps 10 --out frames
  demo-capture --video show.mp4     (needs ffmpeg on the PATH)

If something is missing or broken, a message box or one line says what.
TEXT
rm -f build-windows/tidewater-windows.zip
command -v zip >/dev/null || { echo "zip is missing (scripts/setup.sh windows installs it)" >&2; exit 1; }
(cd build-windows/package && zip -qr -X ../tidewater-windows.zip tidewater)
echo "Made build-windows/tidewater-windows.zip ($(du -h build-windows/tidewater-windows.zip | cut -f1))"
