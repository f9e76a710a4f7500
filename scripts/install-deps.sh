#!/bin/sh
# Installs the Debian 12 packages that building, running and testing sixrooms need. The program
# opens libcurl.so.4 (libcurl4) itself when it first downloads a picture; the -dev package is for
# its header.
set -eu
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libx11-dev librsvg2-dev libcairo2-dev \
  nlohmann-json3-dev libcurl4-openssl-dev libcurl4 fonts-dejavu-core \
  libpugixml-dev libgdk-pixbuf-2.0-dev \
  xvfb xauth xdotool imagemagick x11-apps librsvg2-bin iproute2 util-linux \
  clang-14 libclang-rt-14-dev llvm-14
