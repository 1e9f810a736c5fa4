#!/bin/sh
# Builds the fuzz targets of tests/fuzz/ (libFuzzer + AddressSanitizer + UndefinedBehaviorSanitizer,
# Debian's clang, into build-fuzz/ at the repo root) and runs each for FUZZ_SECONDS (5 by default: the
# test command's short pass). Exits 0 when no target found a crash.
#
#   FUZZ_SECONDS=3600 scripts/fuzz.sh              every target for an hour
#   FUZZ_TARGETS="content settings" scripts/fuzz.sh  only these (names as in tests/fuzz/*_fuzz.cpp)
#   FUZZ_JOBS=4                                      parallel fuzzing processes per target (default 1)
#
# Each target keeps its corpus in build-fuzz/corpus/NAME (seeded from tests/fuzz/seeds/NAME), so long
# runs build on earlier ones. A crash leaves build-fuzz/crash-* and the run's log in build-fuzz/NAME.log;
# replay it with build-fuzz/NAME_fuzz build-fuzz/crash-....
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build-fuzz"
SECONDS_TO_RUN=${FUZZ_SECONDS:-5}
TARGETS=${FUZZ_TARGETS:-"native_callback ad_worth conversion_data settings content language_table cashout_handler art_cache sound_cache"}
JOBS=${FUZZ_JOBS:-1}
CXX=${FUZZ_CXX:-clang++}
BUILD_JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S "$ROOT/tests/fuzz" -B "$OUT" -G Ninja -DCMAKE_CXX_COMPILER="$CXX" >/dev/null
cmake --build "$OUT" -j "$BUILD_JOBS" >"$OUT/build.log" 2>&1 || { tail -n 40 "$OUT/build.log"; echo "fuzz: build FAILED"; exit 1; }

# Parallel runs write fuzz-N.log files into the working directory: keep them in build-fuzz.
cd "$OUT"
parallel=""
if [ "$JOBS" -gt 1 ]; then parallel="-jobs=$JOBS -workers=$JOBS"; fi
status=0
for t in $TARGETS; do
  corpus="$OUT/corpus/$t"
  mkdir -p "$corpus"
  if [ -d "$ROOT/tests/fuzz/seeds/$t" ]; then cp "$ROOT/tests/fuzz/seeds/$t"/* "$corpus"/; fi
  # The game's own language table is a seed too.
  if [ "$t" = language_table ]; then cp "$ROOT/content/CSV/Language.csv" "$corpus/game_table"; fi
  # shellcheck disable=SC2086
  if "$OUT/${t}_fuzz" -artifact_prefix="$OUT/" -max_total_time="$SECONDS_TO_RUN" -max_len=8192 -timeout=10 \
       $parallel "$corpus" >"$OUT/$t.log" 2>&1; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$OUT/$t.log" | tail -n 1)
    echo "fuzz: ${t}_fuzz ran ${SECONDS_TO_RUN}s, ${runs:-?} inputs, no crash"
  else
    tail -n 30 "$OUT/$t.log"
    echo "fuzz: ${t}_fuzz FAILED (see build-fuzz/$t.log)"
    status=1
  fi
done
exit $status
