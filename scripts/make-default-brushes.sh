#!/usr/bin/env bash
# Writes resources/Default Brush Collections/*.zvb from scripts/default-brushes.txt
# with the program's own brush code (thumbnails, tips and file format).
#   scripts/make-default-brushes.sh [build folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" -j5 --target zv_make_default_brushes
output="$root/resources/Default Brush Collections"
rm -f "$output"/*.zvb
QT_QPA_PLATFORM=offscreen "$build/src/zv_make_default_brushes" "$root/scripts/default-brushes.txt" "$output"
chmod 644 "$output"/*.zvb
