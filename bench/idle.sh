#!/usr/bin/env bash
# Idle cost and peak memory of a windowed run: the home screen left alone for 10 s under Xvfb (a real X
# server without a GPU), with no SDL variable set, five runs. Prints the median CPU seconds (user +
# system) and the median peak resident memory, next to the same figures of a bare SDL window presenting
# a blank frame at 60 fps for the same time (the baseline of this machine).
# Usage: bash bench/idle.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
bin=./build/vostrel
bare=./build/bench_bare_sdl
[ -x "$bin" ] && [ -x "$bare" ] || { echo "build first: cmake --build build"; exit 1; }
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (bash scripts/install-deps.sh)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
run() {  # label, command...
  local label=$1; shift
  : >"$dir/cpu"; : >"$dir/mem"
  for i in 1 2 3 4 5; do
    xvfb-run -a /usr/bin/time -f "%U %S %M" -o "$dir/t" "$@" >/dev/null 2>&1
    awk '{print $1 + $2}' "$dir/t" >>"$dir/cpu"
    awk '{print $3 / 1024}' "$dir/t" >>"$dir/mem"
  done
  printf '%-28s cpu %5.2f s   peak %6.1f MB   (medians of 5, %s s)\n' "$label" "$(median <"$dir/cpu")" "$(median <"$dir/mem")" "$secs"
}
run "bare SDL window" "$bare" --seconds "$secs"
run "home screen, left alone" "$bin" --scene HomeScene --seconds "$secs" --data-dir "$dir/data"
