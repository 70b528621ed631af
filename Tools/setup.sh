#!/usr/bin/env bash
# Installs what the build needs, skipping what is already there.
set -euo pipefail
packages=(cmake ninja-build g++ clang lld libgtest-dev libgmock-dev libbenchmark-dev liblzo2-dev libmpeg2-4-dev pkg-config ccache
          libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri xvfb xauth
          libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
          libfreetype-dev fonts-dejavu-core tesseract-ocr)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
