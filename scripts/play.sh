#!/usr/bin/env bash
# Plays the game: installs what is missing, builds, opens the game window. Without a display the
# built-in player plays a minute of game time headless and prints its report and a screenshot path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target vostrel
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/vostrel "$@"
fi
echo "No display: the built-in player plays one minute of game time headless instead."
out=$(pwd)/build/play
mkdir -p "$out"
./build/vostrel --headless --fast --seconds 60 --autoplay --data-dir "$out/data" \
  --report "$out/report.json" --screenshot "$out/screenshot.png" "$@"
cat "$out/report.json"
echo "screenshot: $out/screenshot.png"
