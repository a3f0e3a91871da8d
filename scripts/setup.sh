#!/usr/bin/env bash
# Shared set-up of ./run.sh and ./test.sh: installs the Debian packages that are
# missing, configures and builds into build/, and makes the data pack in
# build/data (again only when it is missing, the generator changed or a file of
# it differs).
#
#   scripts/setup.sh run      packages to build and play the show
#   scripts/setup.sh test     also those the tests need, and the Windows build
#                             (build-windows/) that they run under Wine
#   scripts/setup.sh windows  what scripts/build-windows.sh needs: the cross
#                             compiler and the data pack
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}

run_packages=(
  cmake g++ make pkg-config
  libsdl2-dev libimgui-dev libvorbis-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libjpeg62-turbo-dev libpng-dev libstb-dev fonts-dejavu-core
  xvfb xauth
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxtst-dev clang libclang-rt-14-dev ffmpeg
)
# The posix flavour of mingw-w64's C++ compiler (std::thread), and Wine for the tests.
windows_packages=(g++-mingw-w64-x86-64-posix zip)
wine_packages=(wine wine64)

packages=("${run_packages[@]}")
[ "$mode" = test ] && packages+=("${test_packages[@]}" "${windows_packages[@]}" "${wine_packages[@]}")
[ "$mode" = windows ] && packages+=("${windows_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "These Debian packages are missing and this user cannot install them (not root, no sudo):" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them with: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
     ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "Could not install: ${missing[*]} (see apt-get's message above)" >&2
    exit 1
  fi
fi

testing=OFF
[ "$mode" = test ] && testing=ON
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$mode" = windows ]; then
  # Only the generator is wanted; an existing build keeps its own settings.
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build -j "$jobs" --target datagen
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING="$testing" >/dev/null
  cmake --build build -j "$jobs"
fi

# The data pack: made again when there is none yet, when the generator changed or
# when a file of it differs from the generator's inventory (scripts/make_pack.sh
# says which, and touches nothing in build/data but the pack's own files).
if [ -x build/datagen ]; then
  scripts/make_pack.sh build/datagen build/data
fi
mkdir -p build/data

# The tests run the Windows programs under Wine.
if [ "$mode" = test ]; then
  scripts/build-windows.sh --programs
fi
