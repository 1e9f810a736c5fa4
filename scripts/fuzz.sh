#!/bin/sh
# Fuzzes the native bridge's callback parser (tests/fuzz/native_callback_fuzz.cpp) with libFuzzer and
# AddressSanitizer for FUZZ_SECONDS (30 by default). Builds into build-fuzz/ at the repo root with
# Debian's clang. Exits 0 when no crash was found.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build-fuzz"
SECONDS_TO_RUN=${FUZZ_SECONDS:-30}
CXX=${FUZZ_CXX:-clang++}
mkdir -p "$OUT/corpus"

SRC="tests/fuzz/native_callback_fuzz.cpp src/native/OVUtils.cpp src/platform/NativeSdk.cpp
     src/platform/NativeMessages.cpp src/engine/core/Log.cpp src/engine/store/PlayerPrefs.cpp
     src/engine/time/Clock.cpp"
cd "$ROOT"
# shellcheck disable=SC2086
"$CXX" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I src -I tests $SRC -lsqlite3 -lpthread -o "$OUT/native_callback_fuzz"

# A few well-formed and broken seeds.
printf '3#$#250#$#148' > "$OUT/corpus/adjoe"
printf '5#$##$#101' > "$OUT/corpus/reward"
printf '5#$#101' > "$OUT/corpus/two_fields"
printf '5#$#x#$#10a' > "$OUT/corpus/bad_action"
printf '4#$#v#$#999' > "$OUT/corpus/unknown"

"$OUT/native_callback_fuzz" -artifact_prefix="$OUT/" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 "$OUT/corpus" \
  > "$OUT/last_run.log" 2>&1 || { tail -n 40 "$OUT/last_run.log"; echo "fuzz: native_callback_fuzz FAILED (see build-fuzz/last_run.log)"; exit 1; }
RUNS=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$OUT/last_run.log" | tail -n 1)
echo "fuzz: native_callback_fuzz ran ${SECONDS_TO_RUN}s, ${RUNS:-?} inputs, no crash"

# The cash-out SDK handler's ledger: debits and refunds of any id, currency and amount.
SRC2="tests/fuzz/cashout_handler_fuzz.cpp src/cashout/RedeemLedger.cpp src/engine/core/Log.cpp
      src/engine/store/PlayerPrefs.cpp src/engine/time/Clock.cpp"
mkdir -p "$OUT/corpus_cashout"
# shellcheck disable=SC2086
"$CXX" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I src -I tests $SRC2 -lsqlite3 -lpthread -o "$OUT/cashout_handler_fuzz"
printf '\000\036\000\100\036\000' > "$OUT/corpus_cashout/pay_refund"
"$OUT/cashout_handler_fuzz" -artifact_prefix="$OUT/" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 \
  "$OUT/corpus_cashout" > "$OUT/last_run_cashout.log" 2>&1 || { tail -n 40 "$OUT/last_run_cashout.log"; echo "fuzz: cashout_handler_fuzz FAILED (see build-fuzz/last_run_cashout.log)"; exit 1; }
RUNS=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$OUT/last_run_cashout.log" | tail -n 1)
echo "fuzz: cashout_handler_fuzz ran ${SECONDS_TO_RUN}s, ${RUNS:-?} inputs, no crash"
