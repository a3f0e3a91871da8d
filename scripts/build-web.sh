#!/usr/bin/env bash
# Builds the show for browsers with Debian's Emscripten into build-web/ and packs
# build-web/site/: index.html (platform/web/), demo.js and demo.wasm, and the data
# pack (made by the Linux build's generator) as demo.data with its loader data.js.
# Any static server serves the folder: cd build-web/site && python3 -m http.server
#
#   scripts/build-web.sh          packages, data pack, program and site
#   scripts/build-web.sh --site   the program and site only (the data pack exists)
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${1:-}" = --site ] || scripts/setup.sh web

# Emscripten's wrappers run the first python3 on the PATH and its optimiser needs
# Debian's node modules (acorn), whichever node comes first.
export PATH=/usr/bin:$PATH
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

for part in textures meshes; do
  [ -d "build/data/$part" ] || { echo "build/data/$part is missing: run scripts/setup.sh first" >&2; exit 1; }
done

jobs=$(nproc 2>/dev/null || echo 2)
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$jobs" --target demo

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp platform/web/index.html build-web/demo.js build-web/demo.wasm "$site/"
# The pack goes to the program's working folder (/), where the show reads it.
python3 /usr/share/emscripten/tools/file_packager.py "$site/demo.data" \
  --preload build/data/textures@/textures build/data/meshes@/meshes \
  --js-output="$site/data.js" 2> >(grep -v "FORCE_FILESYSTEM" >&2)
echo "Made $site ($(du -sh "$site" | cut -f1)): cd $site && python3 -m http.server --bind 127.0.0.1"
