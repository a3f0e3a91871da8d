#!/usr/bin/env bash
# Builds the show for Windows with Debian's mingw-w64 into build-windows/ and packs
# build-windows/tidewater-VERSION-windows.zip: demo.exe, demo-fixed.exe, demo-capture.exe,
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

version=$(cat build-windows/version.txt)
zipname=tidewater-$version-windows.zip
stage=build-windows/package/tidewater
rm -rf build-windows/package
mkdir -p "$stage"
cp build-windows/demo.exe build-windows/demo-fixed.exe build-windows/demo-capture.exe "$stage/"
cp -r build/data/textures build/data/meshes "$stage/"
# Windows' own line ends, so Notepad shows it as written.
sed "s/@VERSION@/$version/; s/\$/\r/" >"$stage/README.txt" <<'TEXT'
Kestro - Tidewater @VERSION@, for Windows

A real-time audiovisual show: eleven animated 3D scenes to their soundtrack, a
little over five minutes. It needs a graphics driver with OpenGL (any of the
last fifteen years) and nothing else; nothing needs installing.

FIRST, EXTRACT THE ZIP
  Right-click the zip, choose "Extract All...", and open the tidewater folder it
  makes. Started from inside the zip, the programs do not find their pictures.
  Keep the files together: the programs read textures\ and meshes\ beside them.

PLAYING
  demo.exe         A small window asks two things: the screen size (640x480 or
                   800x600) and Music ON or OFF. "Run ..." starts the show with
                   that choice, "Quit" ends. The show fills the screen at the
                   size chosen.
  demo-fixed.exe   Starts at once: 800x600 with music, filling the screen.

  When the screen cannot switch to that size, a question offers to play in a
  window instead: Yes plays in a window, No ends the program.

KEYS
  Escape           ends the show, at any time (also while it loads)
  Alt+F4           ends it too; in a window, so does the window's close box
  Enter, Escape    in the first window: Run, Quit
  The show ends by itself after 314 seconds.

WHEN IT DOES NOT WORK
  Nothing happens, or a message names a file in textures\ or meshes\:
      the zip was not extracted, or a file was moved or is damaged. Extract
      the zip again and start the program in the tidewater folder.
  "Window Creation Error", "Can't Create A GL Rendering Context" or another
  box titled ERROR:
      the graphics driver offers no usable OpenGL. Install the driver from the
      maker of the graphics card (the one Windows installs by itself may lack
      OpenGL), or try demo.exe with 640x480.
  No sound:
      without a sound device the show plays silently and keeps its timing;
      check that one is connected and not muted, then start it again.

PICTURES AND VIDEOS (demo-capture.exe)
  demo-capture.exe renders any moment of the show to PNG pictures, or the whole
  show to a video, without showing a window. Run it from a Command Prompt in
  this folder:

    demo-capture --help
    demo-capture --from 12 --to 13 --fps 10 --out frames
    demo-capture --video show.mp4     (needs ffmpeg on the PATH)

  It shows how far it is and the time left; Ctrl-C stops it, keeping what was
  written.

Version @VERSION@.
TEXT
rm -f build-windows/tidewater-*windows.zip
command -v zip >/dev/null || { echo "zip is missing (scripts/setup.sh windows installs it)" >&2; exit 1; }
(cd build-windows/package && zip -qr -X "../$zipname" tidewater)
echo "Made build-windows/$zipname ($(du -h "build-windows/$zipname" | cut -f1))"
