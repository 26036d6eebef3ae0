#!/usr/bin/env bash
# The main job. On a desktop it opens the window with the bundled examples loaded in the grid;
# without a display (a server, CI) it converts every example into an OFX file and says where
# each went. VANTOREL_RUN=window or VANTOREL_RUN=convert chooses instead of the display.
set -euo pipefail

exe=${1:-build/release/vantorel}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/build/examples}

mode=${VANTOREL_RUN:-}
reason="VANTOREL_RUN=$mode"
if [ -z "$mode" ]; then
  # The variables are what Qt itself looks at to reach a display; asking the server whether it
  # answers would need X tools that a Wayland desktop does not have.
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    mode=window
  else
    mode=convert
    reason="no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set)"
  fi
fi

inputs=()
for input in "$root"/examples/*; do
  [ -f "$input" ] && inputs+=("$input")
done

case $mode in
window)
  # The user's own settings: the window remembers its profile, folders and payee rules there.
  echo "Opening the Vantorel window with the examples loaded (${#inputs[@]} files from examples/)."
  echo "To convert them without a window instead: VANTOREL_RUN=convert make run"
  status=0
  "$exe" --load "${inputs[@]}" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "the window ended with exit code $status; VANTOREL_RUN=convert make run converts the examples" >&2
  fi
  exit $status
  ;;
convert) ;;
*)
  echo "error: VANTOREL_RUN is '$mode'; it must be 'window' or 'convert'" >&2
  exit 2
  ;;
esac

# A private configuration folder, so that the conversion neither reads nor changes the user's
# settings.
mkdir -p "$out"
export XDG_CONFIG_HOME="$out/.config"
export QT_QPA_PLATFORM=offscreen

"$exe" --version
status=0
for input in "${inputs[@]}"; do
  name=$(basename "$input")
  target="$out/${name%.*}.ofx"
  if "$exe" "$input" "$target"; then
    echo "converted examples/$name -> $target"
  else
    echo "failed to convert examples/$name" >&2
    status=1
  fi
done
echo "Converted the examples instead of opening the window, because $reason."
exit $status
