#!/usr/bin/env bash
# Writes resources/DefaultGradients.zvg with the program's own gradient
# encoder (scripts/make-default-gradients.cpp). The document-type line is left
# out, as in the other property lists of resources/.
#   scripts/make-default-gradients.sh [build folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" -j5 --target zv_make_default_gradients
output="$root/resources/DefaultGradients.zvg"
"$build/src/zv_make_default_gradients" "$output"
sed -i '/^<!DOCTYPE/d' "$output"
chmod 644 "$output"
