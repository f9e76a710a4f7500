#!/bin/sh
# Installs what the WebAssembly build and its browser test need: Debian's emscripten and
# chromium, and SDL2, freetype, SDL2_ttf and pugixml built for the web from Debian's own source packages
# (pinned to the versions the desktop build uses) into build-web/deps, once. The browser is
# driven by puppeteer-core from npm, installed beside them.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
DEPS="$ROOT/build-web/deps"
PREFIX="$DEPS/prefix"
SDL2_VERSION=2.26.5+dfsg-1
FREETYPE_VERSION=2.12.1+dfsg-5+deb12u4
SDL2_TTF_VERSION=2.20.1+dfsg-2
PUGIXML_VERSION=1.13-0.2
PUPPETEER_VERSION=24.8.2
JOBS=${JOBS:-$(nproc)}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# Source packages come from Debian's own archive, which the machine's list may lack.
SRC_LIST=/etc/apt/sources.list.d/sixrooms-web-src.sources
if [ ! -f "$SRC_LIST" ]; then
  $SUDO tee "$SRC_LIST" >/dev/null <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends emscripten chromium dpkg-dev brotli \
  nlohmann-json3-dev fonts-dejavu-core fonttools
# npm comes with some Node installs and not with others.
command -v npm >/dev/null || $SUDO apt-get install -y -qq --no-install-recommends npm

# Debian's emscripten finds its packaged acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs

# Each library is built once; a stamp holding its version says it is done.
built() { [ -f "$DEPS/$1.stamp" ] && [ "$(cat "$DEPS/$1.stamp")" = "$2" ]; }

fetch() {  # package version -> unpacked source folder on stdout
  mkdir -p "$DEPS/src"
  (cd "$DEPS/src" && rm -rf "$1"-[0-9]* &&
    apt-get source -qq --download-only "$1=$2" >/dev/null 2>&1 &&
    dpkg-source -q -x --no-check "$1_$2.dsc" >/dev/null 2>&1)
  ls -d "$DEPS/src/$1"-[0-9]*/
}

cmake_lib() {  # name version source [cmake options...]
  name=$1 version=$2 src=$3
  shift 3
  rm -rf "$DEPS/build-$name"
  emcmake cmake -S "$src" -B "$DEPS/build-$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >"$DEPS/$name.log" 2>&1
  cmake --build "$DEPS/build-$name" -j"$JOBS" >>"$DEPS/$name.log" 2>&1
  cmake --install "$DEPS/build-$name" >>"$DEPS/$name.log" 2>&1
  echo "$version" >"$DEPS/$name.stamp"
  echo "built $name $version for the web"
}

mkdir -p "$DEPS"
if ! built sdl2 "$SDL2_VERSION"; then
  cmake_lib sdl2 "$SDL2_VERSION" "$(fetch libsdl2 "$SDL2_VERSION")" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
fi
if ! built freetype "$FREETYPE_VERSION"; then
  cmake_lib freetype "$FREETYPE_VERSION" "$(fetch freetype "$FREETYPE_VERSION")" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
fi
if ! built sdl2_ttf "$SDL2_TTF_VERSION"; then
  cmake_lib sdl2_ttf "$SDL2_TTF_VERSION" "$(fetch libsdl2-ttf "$SDL2_TTF_VERSION")" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
fi
if ! built pugixml "$PUGIXML_VERSION"; then
  # The slide-show lists of the snow are XML, read with the same library as on the desktop.
  cmake_lib pugixml "$PUGIXML_VERSION" "$(fetch pugixml "$PUGIXML_VERSION")" \
    -DPUGIXML_BUILD_TESTS=OFF
fi
if [ ! -f "$PREFIX/include/nlohmann/json.hpp" ]; then
  # Headers only: the desktop's package serves the page too, copied to a folder of its own so
  # that no other desktop header reaches the web compiler.
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  cp -r /usr/include/nlohmann "$PREFIX/include/"
  cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
fi
if ! built puppeteer "$PUPPETEER_VERSION"; then
  mkdir -p "$DEPS/node"
  # The browser is Debian's: puppeteer-core never downloads one. An install has been seen to
  # stall for good on open registry connections (and to ignore SIGTERM) where a second try took
  # seconds: each try gets five minutes, then a kill, and there are three.
  tries=0
  until timeout -k 10 300 npm install --silent --no-audit --no-fund --prefix "$DEPS/node" \
    "puppeteer-core@$PUPPETEER_VERSION" >"$DEPS/puppeteer.log" 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -ge 3 ]; then
      echo "cannot install puppeteer-core $PUPPETEER_VERSION; see $DEPS/puppeteer.log" >&2
      exit 1
    fi
    echo "installing puppeteer-core stalled or failed; trying again" >&2
  done
  echo "$PUPPETEER_VERSION" >"$DEPS/puppeteer.stamp"
  echo "installed puppeteer-core $PUPPETEER_VERSION"
fi
