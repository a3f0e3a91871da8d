#!/usr/bin/env bash
# Dependencies run one way: shell -> scenes -> assets -> toolkit -> platform.
# Fails, naming the file and line, where an include goes the wrong way.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
failures=0

# forbid FOLDER REGEX WHY: no line of FOLDER's sources may match REGEX.
forbid() {
  local folder=$1 pattern=$2 why=$3 hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$folder" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "$why:"
    echo "$hits" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}

forbid scenes '#include "(shell/|platform/(platform|sound|dialog))' "scenes reach only the GL binding of platform/, never the shell"
forbid assets '#include "(shell|scenes)/' "assets are below the scenes and the shell"
forbid toolkit '#include "(shell|scenes|assets)/' "the toolkit is below assets, scenes and the shell"
forbid platform '#include "(shell|scenes|assets|toolkit)/' "the platform layer is the bottom"
for folder in shell scenes assets toolkit; do
  forbid "$folder" '#include [<"]SDL' "only platform/ knows SDL"
done
# Headers of the toolkit keep platform handles out of their interface.
hits=$(grep -lE '#include "platform/platform' toolkit/*.h 2>/dev/null)
[ -n "$hits" ] && { echo "toolkit headers expose the platform: $hits"; failures=$((failures + 1)); }
# A scene's arithmetic file runs without GL, so tests can call it anywhere.
for file in scenes/*/*_frame.cpp scenes/*/*_frame.h; do
  [ -e "$file" ] || continue
  if grep -nE '#include [<"](platform/gl|GL/)' "$file"; then
    echo "$file: the arithmetic of a frame includes GL"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "layering holds"
