#!/usr/bin/env bash
# Installs the dependencies, builds the game and runs it; arguments go to the game.
# Without a display it runs headless (add --frames N or --seconds S to choose how long).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target wrestle wrestle-window >&2
args=("$@")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " ${args[*]} " != *" --headless "* ]]; then
  args=(--headless "${args[@]}")
fi
exec build/app/wrestle "${args[@]}"
