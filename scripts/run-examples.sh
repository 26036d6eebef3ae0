#!/usr/bin/env bash
# The main job: converts every bundled example into an OFX file and says where it went.
# Runs in a private configuration folder so that it neither reads nor changes the user's settings.
set -euo pipefail

exe=${1:-build/release/vantorel}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/build/examples}
mkdir -p "$out"

export XDG_CONFIG_HOME="$out/.config"
export QT_QPA_PLATFORM=offscreen

"$exe" --version
status=0
for input in "$root"/examples/*; do
  [ -f "$input" ] || continue
  name=$(basename "$input")
  target="$out/${name%.*}.ofx"
  if "$exe" "$input" "$target"; then
    echo "converted examples/$name -> $target"
  else
    echo "failed to convert examples/$name" >&2
    status=1
  fi
done
exit $status
