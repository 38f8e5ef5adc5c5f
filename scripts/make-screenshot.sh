#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture: the editor under Xvfb and
# openbox with a layered document open (three layers, made here with
# ImageMagick), the screen captured and scaled down. Run it again when the
# look changes.
#   scripts/make-screenshot.sh [zanvora executable]   (default: the release tree's, built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh first"; exit 1; }
done
if ! command -v import >/dev/null || ! command -v convert >/dev/null; then
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends imagemagick
fi

editor=${1:-build-release/src/zanvora}
if [[ $# -eq 0 && ! -x $editor ]]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build-release --target zanvora
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -noreset >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & pids+=($!)

# The document: a light background, a rounded square and a disc, each a layer.
convert \( -size 800x500 gradient:"#f4efe6-#c9d6e3" -set label Background \) \
  \( -size 300x300 xc:none -fill "rgb(220,50,40)" -draw "roundrectangle 0,0 299,299 36,36" -set label Square -repage +90+100 \) \
  \( -size 280x280 xc:none -fill "rgb(20,90,230)" -draw "circle 140,140 140,4" -set label Disc -repage +420+120 \) \
  \( -clone 0--1 -background none -flatten \) -insert 0 "$work/Layers.psd"

# A first run of its own: settings, brushes and presets in the temporary folder.
HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work \
  "$editor" "$work/Layers.psd" >"$work/editor.log" 2>&1 & pids+=($!)
timeout 60 xdotool search --sync --name "Layers.psd" >/dev/null || { echo "the editor did not open the document:"; cat "$work/editor.log"; exit 1; }
# The pointer out of the picture.
xdotool mousemove --sync 1590 990
sleep 3

mkdir -p docs
import -window root -resize 1200x "$work/screen.png"
convert "$work/screen.png" -strip -colors 255 PNG8:docs/screenshot.png
echo "wrote docs/screenshot.png ($(stat -c %s docs/screenshot.png) bytes)"
