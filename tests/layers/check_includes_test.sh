#!/usr/bin/env bash
# Cases for scripts/check-includes.sh: each builds a small checkout in a scratch folder, runs the check on
# it and compares its exit code and its output with what the case expects. Run by ctest.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-includes.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A tree with three folders, low to high: base, mid, top.
tree() {
  rm -rf "$scratch/t"; mkdir -p "$scratch/t/src/base" "$scratch/t/src/mid" "$scratch/t/src/top"
  printf '# test table\nbase:\nmid: base\ntop: base mid\n' >"$scratch/t/src/LAYERS"
  printf '#pragma once\n#include <vector>\n' >"$scratch/t/src/base/Base.h"
  printf '#include "mid/Mid.h"\n#include "base/Base.h"\n#include <nlohmann/json.hpp>\n#include "Local.h"\n' \
    >"$scratch/t/src/mid/Mid.cpp"
  printf '#pragma once\n#include "base/Base.h"\n' >"$scratch/t/src/mid/Mid.h"
  printf '#include "mid/Mid.h"\n#include "base/Base.h"\n' >"$scratch/t/src/top/Top.cpp"
}

# expect NAME CODE EXPECTED-OUTPUT: runs the check on the tree as the case left it.
expect() {
  local name=$1 code=$2 want=$3 got rc
  got=$(bash "$check" "$scratch/t" 2>&1); rc=$?
  if [ "$rc" != "$code" ] || [ "$got" != "$want" ]; then
    printf 'FAIL %s\n  exit %s (want %s)\n  got:\n%s\n  want:\n%s\n' "$name" "$rc" "$code" "$got" "$want"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

tree
expect "downward includes pass silently" 0 ""

tree; printf '#pragma once\n\n#include "top/Top.h"\n' >"$scratch/t/src/base/Up.h"
expect "an upward include names file and line" 1 \
  'src/base/Up.h:3: includes "top/Top.h", but base/ may not include top/ (src/LAYERS: top/ sits above base/)'

tree; printf '  #  include  <mid/Mid.h>\n' >"$scratch/t/src/base/Angle.cpp"
expect "angle brackets and spacing do not hide an include" 1 \
  'src/base/Angle.cpp:1: includes "mid/Mid.h", but base/ may not include mid/ (src/LAYERS: mid/ sits above base/)'

tree; printf '#include "../top/Top.h"\n' >"$scratch/t/src/mid/Climb.cpp"
expect "climbing out with .. is refused" 1 \
  'src/mid/Climb.cpp:1: includes "../top/Top.h": name the folder from src/ instead of climbing with ..'

tree; mkdir -p "$scratch/t/src/extra"; printf '#include "top/Top.h"\n' >"$scratch/t/src/extra/X.cpp"
expect "a folder without a row fails" 1 'src/extra/: the folder has no row in src/LAYERS'

tree; printf '#include "nowhere/N.h"\n' >"$scratch/t/src/top/N.cpp"
expect "a quoted include of an unknown folder fails" 1 \
  'src/top/N.cpp:1: includes "nowhere/N.h": nowhere/ is no folder of src/LAYERS'

tree; printf 'base: top\nmid: base\ntop: base mid\n' >"$scratch/t/src/LAYERS"
expect "a row naming a folder above it fails" 1 \
  'src/LAYERS:1: base may only name folders of the rows above it, not top'

tree; printf 'base:\nmid: base\ntop: base\n' >"$scratch/t/src/LAYERS"
expect "a folder below but not named in the row fails" 1 \
  'src/top/Top.cpp:1: includes "mid/Mid.h", but top/ may not include mid/ (src/LAYERS: the row of top/ does not name mid/)'

tree; rm "$scratch/t/src/LAYERS"
expect "a missing table fails" 2 "check-includes: $scratch/t/src/LAYERS: no such file"

tree; printf '// #include "top/Top.h" is how a comment may mention it\n' >"$scratch/t/src/base/Doc.h"
expect "an include in a comment line is not an include" 0 ""

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
