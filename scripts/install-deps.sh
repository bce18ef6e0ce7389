#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  rapidjson-dev
  libcpp-httplib-dev pkgconf
  # the window: SDL2 with OpenGL through libepoxy, text through FreeType with fonts found by
  # fontconfig (DejaVu Sans and its condensed cut: free to ship), screenshots as PNG, and the
  # voice lines spoken at build time
  libsdl2-dev libepoxy-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra libpng-dev espeak-ng
  # the screenshot test: a virtual X server and software OpenGL
  xvfb xauth libgl1-mesa-dri
  # the installed menu entry's check
  desktop-file-utils
  # the browser build and its test: emscripten (its optimiser uses Debian's node modules), headless
  # Chromium, and the test's DevTools client
  emscripten nodejs node-acorn chromium python3-websocket
  # the fuzz targets: clang with libFuzzer
  clang libfuzzer-14-dev
  # the balance report's plots (scripts/balance)
  gnuplot-nox
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then as_root=(); elif command -v sudo >/dev/null; then as_root=(sudo); else
  echo "install-deps: need root (or sudo) to install: ${missing[*]}" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
