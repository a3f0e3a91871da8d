#!/usr/bin/env bash
# The packages as a user gets them: the Debian package built from this build,
# unpacked into a scratch root (dpkg -x) and the Linux archive unpacked elsewhere;
# in each, demo-capture run from an empty folder finds the installed data pack and
# renders the same frame as the build does from its own pack. The package carries
# its version, computed dependencies, the desktop entry and its icon, and manual
# pages that man can read.
#
#   package_test.sh CPACK BUILD_DIR
set -u
cpack=$1
build=$(cd "$2" && pwd)
version=$(cat "$build/version.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

[ -f "$build/data/textures/loading.jpg" ] || { echo "FAILED: no data pack in $build/data"; exit 1; }
if ! "$cpack" -G "DEB;TGZ" -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAILED: cpack"
  exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
tgz=$(ls "$work"/out/*.tar.gz 2>/dev/null | head -n 1)
[ -n "$deb" ] && [ -n "$tgz" ] || { ls "$work/out"; echo "FAILED: cpack made no .deb or no .tar.gz"; exit 1; }
echo "made $(basename "$deb") ($(du -h "$deb" | cut -f1)) and $(basename "$tgz") ($(du -h "$tgz" | cut -f1))"

# ---- what dpkg reads
[ "$(dpkg-deb -f "$deb" Package)" = tidewater ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section: $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libc6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib (dpkg-shlibdeps missing?): $depends"
done
case $(basename "$tgz") in *"$version"*) ;; *) fail "the archive's name lacks the version: $(basename "$tgz")" ;; esac

# ---- the files, in the games layout
root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/games/demo usr/games/demo-fixed usr/games/demo-capture \
         usr/share/games/tidewater/textures/loading.jpg usr/share/games/tidewater/meshes/Brennic-Tidewater.ogg \
         usr/share/applications/tidewater.desktop usr/share/icons/hicolor/48x48/apps/tidewater.png \
         usr/share/icons/hicolor/256x256/apps/tidewater.png usr/share/doc/tidewater/copyright \
         usr/share/doc/tidewater/changelog.gz; do
  [ -s "$root/$f" ] || fail "the package has no $f"
done
# Every file of the build's pack, byte for byte.
(cd "$build/data" && find textures meshes -type f) | while read -r f; do
  cmp -s "$build/data/$f" "$root/usr/share/games/tidewater/$f" || echo "$f"
done >"$work/differ"
[ -s "$work/differ" ] && fail "installed data files differ from the build's: $(head -n 3 "$work/differ")"
desktop=$root/usr/share/applications/tidewater.desktop
grep -q '^Icon=tidewater$' "$desktop" || fail "the desktop entry names no icon tidewater"
for exec in $(sed -n 's/^Exec=//p' "$desktop"); do
  [ -x "$root$exec" ] || fail "the desktop entry starts $exec, which the package does not install"
done
for program in demo demo-fixed demo-capture; do
  page=$root/usr/share/man/man6/$program.6.gz
  if [ ! -s "$page" ]; then fail "no manual page $program.6.gz"; continue; fi
  # man where the system has it (a minimal one has not): the page as a reader sees it.
  if command -v man >/dev/null; then
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null) || fail "man cannot read $program.6.gz"
  else
    text=$(gzip -dc "$page" | sed 's/\\-/-/g') || fail "$program.6.gz is no gzip file"
    grep -q '^\.TH' <<<"$text" && text="NAME $text"
  fi
  grep -q "^NAME" <<<"$text" && grep -q -- "--version" <<<"$text" && grep -q "$version" <<<"$text" ||
    fail "manual page $program.6.gz lacks its name, options or version"
done

# ---- playing from the installed data: a frame from an empty folder, equal to the build's
"$build/demo-capture" --quiet --at 1 --fps 10 --out "$work/reference" ||
  fail "the build's demo-capture did not render its frame"
reference=$work/reference/$(cut -d' ' -f1 "$work/reference/frames.txt" 2>/dev/null)
unpacked=$work/unpacked
mkdir -p "$unpacked" && tar -xzf "$tgz" -C "$unpacked"
archived=$(ls -d "$unpacked"/*/ | head -n 1)
for install in "$root/usr" "${archived%/}"; do
  [ "$("$install/games/demo-capture" --version)" = "demo-capture (Tidewater) $version" ] ||
    fail "$install: demo-capture --version says $("$install/games/demo-capture" --version)"
  empty=$work/empty-$RANDOM
  mkdir -p "$empty"
  (cd "$empty" && "$install/games/demo-capture" --quiet --at 1 --fps 10 --out frames) 2>"$work/run.err" ||
    fail "$install: demo-capture --at 1 from an empty folder: $(cat "$work/run.err")"
  frame=$empty/frames/$(cut -d' ' -f1 "$empty/frames/frames.txt" 2>/dev/null)
  [ -s "$frame" ] && cmp -s "$frame" "$reference" ||
    fail "$install: the frame at 1 s is missing or differs from the build's"
  [ "$(ls "$empty")" = frames ] || fail "$install: wrote more than its frames into the working folder: $(ls "$empty")"
done
# Without the data beside it, the program names the folders it tried.
mkdir -p "$work/alone/games" "$work/nowhere"
cp "$root/usr/games/demo-capture" "$work/alone/games/"
out=$(cd "$work/nowhere" && "$work/alone/games/demo-capture" --at 1 --out frames 2>&1); code=$?
[ "$code" = 1 ] || fail "with no data pack anywhere: exit status $code, not 1"
grep -q "^demo-capture: no data pack .*/nowhere (the working folder), .*/alone/share/games/tidewater" <<<"$out" ||
  fail "with no data pack anywhere: the folders tried are not named: $out"

if [ "$failures" -gt 0 ]; then echo "$failures package check(s) failed"; exit 1; fi
echo "the package installs into a scratch root and plays from its installed data"
