#!/usr/bin/env bash
# Remakes the fixtures beside this script with GIMP's console (Debian
# package gimp). The read test needs only what this leaves behind.
set -euo pipefail
cd "$(dirname "$0")"
rm -f ./*.psd ./*.png
gimp-console -i -d -f -b '(load "make-fixtures.scm")' -b '(gimp-quit 0)'
gimp-console --version > gimp-version.txt
