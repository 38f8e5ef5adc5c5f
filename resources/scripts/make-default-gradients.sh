#!/bin/sh
# Rewrites resources/DefaultGradients.zvg with the program's gradient encoder.
# Run from the source tree after configuring a build tree (default: build).
# The document-type line is left out, as in the other property lists here.
set -e
build=${1:-build}
cmake --build "$build" --target zv_make_default_gradients
"$build/src/zv_make_default_gradients" resources/DefaultGradients.zvg
sed -i '/^<!DOCTYPE/d' resources/DefaultGradients.zvg
