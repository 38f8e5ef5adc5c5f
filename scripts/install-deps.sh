#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Does nothing when all are present, so `make` targets can call it every time.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev libqt6opengl6-dev qt6-base-dev-tools
  qt6-multimedia-dev gstreamer1.0-plugins-good
  libhwy-dev libtbb-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libwebp-dev libgif-dev
  libexiv2-dev liblcms2-dev libmypaint-dev
  libsqlite3-dev libssl-dev liblz4-dev libxxhash-dev libzstd-dev zlib1g-dev
  libcurl4-openssl-dev libsecret-1-dev libplist-dev
  libgphoto2-dev libsane-dev libsane1
  gnome-keyring dbus-daemon libglib2.0-bin
  libpoppler-qt6-dev libxcb-shape0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core x11-xkb-utils libxtst6
  openbox xdotool xdg-utils
  gimp
  libvips-dev
  frei0r-plugins frei0r-plugins-dev
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
