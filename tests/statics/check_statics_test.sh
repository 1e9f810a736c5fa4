#!/usr/bin/env bash
# Cases for scripts/check-statics.sh: each writes one file into a scratch checkout, runs the check on it
# and compares its exit code and its output with what the case expects. Run by ctest.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-statics.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# case NAME FILE CODE EXPECTED-OUTPUT, with the file's text on stdin.
case_() {
  local name=$1 file=$2 code=$3 want=$4 got rc
  rm -rf "$scratch/t"; mkdir -p "$scratch/t/src/$(dirname "$file")"
  cat >"$scratch/t/src/$file"
  got=$(bash "$check" "$scratch/t" 2>&1); rc=$?
  if [ "$rc" != "$code" ] || [ "$got" != "$want" ]; then
    printf 'FAIL %s\n  exit %s (want %s)\n  got:\n%s\n  want:\n%s\n' "$name" "$rc" "$code" "$got" "$want"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

case_ "a static field, a file global and a function static without a reason" game/A.cpp 1 \
'src/game/A.cpp:3: static inline int count = 0;
src/game/A.cpp:6: bool g_seen = false;
src/game/A.cpp:9: static std::string last;' <<'SRC'
#include <string>
struct A {
  static inline int count = 0;
};
namespace {
bool g_seen = false;
}
std::string& Last() {
  static std::string last;
  return last;
}
SRC

case_ "reasons on the line, above it, and above a run; constants and locals need none" game/B.h 0 "" <<'SRC'
#pragma once
#include <string>
struct B {
  static inline int count = 0;  // static: cleared by the reset
  // static: the flags of the run; cleared by the reset
  static inline bool a = false;
  static inline bool b = false;
  static constexpr int kMax = 3;
  static const std::string kName;
  static int Twice(int v) { int local = v; return local * 2; }
  int field = 0;
};
SRC

case_ "a blank line ends what a reason covers" game/C.h 1 'src/game/C.h:5: static inline int later = 0;' <<'SRC'
struct C {
  // static: cleared by the reset
  static inline int first = 0;

  static inline int later = 0;
};
SRC

case_ "a reason in a plain comment does not count" game/D.cpp 1 'src/game/D.cpp:2: int g_total = 0;' <<'SRC'
// the total of the run
int g_total = 0;
SRC

case_ "the engine is not checked" engine/E.cpp 0 "" <<'SRC'
int g_frames = 0;
SRC

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
