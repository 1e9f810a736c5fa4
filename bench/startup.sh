#!/usr/bin/env bash
# Median time from the start of main() to the end of the first frame, headless, over ten runs.
# Usage: bash bench/startup.sh [extra vostrel options, e.g. --scene GameScene]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=./build/vostrel
[ -x "$bin" ] || { echo "build first: cmake --build build --target vostrel"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for i in $(seq 10); do
  "$bin" --headless --frames 1 --data-dir "$dir/data" --report "$dir/r$i.json" "$@" >/dev/null 2>&1
  python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['startup_ms'])" "$dir/r$i.json"
done | sort -n | awk '{a[NR]=$1} END {printf "startup to first frame, median of %d: %.1f ms\n", NR, (a[int((NR+1)/2)]+a[int(NR/2)+1])/2}'
