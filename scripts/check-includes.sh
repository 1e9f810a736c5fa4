#!/usr/bin/env bash
# The folder order check: every #include of a folder under src/ must be one the folder's row in src/LAYERS
# allows. Prints one line per fault, "FILE:LINE: what", and exits 1 when there is any; exits 0 silently
# otherwise. Only src/ is read (tests, benchmarks and tools may include anything).
#
#   bash scripts/check-includes.sh [ROOT]     ROOT: the checkout (default: the one this script is in)
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
table="$root/src/LAYERS"
if [ ! -f "$table" ]; then
  echo "check-includes: $table: no such file" >&2
  exit 2
fi
cd "$root"

# Folders of src/ that have no row: their files could include anything unchecked.
status=0
for d in src/*/; do
  d=${d#src/}; d=${d%/}
  if ! grep -Eq "^${d}:" src/LAYERS; then
    echo "src/$d/: the folder has no row in src/LAYERS"
    status=1
  fi
done

files=$(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inl' \) | LC_ALL=C sort)
[ -n "$files" ] || exit $status

# The awk program reads the table first (rows, in order), then every source file.
if ! printf '%s\n' "$files" | xargs awk '
  FNR == 1 { nfile++ }
  nfile == 1 {
    line = $0; sub(/#.*/, "", line)
    if (line ~ /^[[:space:]]*$/) next
    if (line !~ /^[a-z_][a-z0-9_]*:/) { printf "src/LAYERS:%d: not a row \"folder: folders\"\n", FNR; bad = 1; next }
    folder = line; sub(/:.*/, "", folder)
    rest = line; sub(/^[^:]*:/, "", rest)
    if (folder in row) { printf "src/LAYERS:%d: %s has a second row\n", FNR, folder; bad = 1 }
    row[folder] = FNR
    n = split(rest, deps, /[[:space:]]+/)
    for (i = 1; i <= n; i++) {
      if (deps[i] == "") continue
      if (!(deps[i] in row) || deps[i] == folder) {
        printf "src/LAYERS:%d: %s may only name folders of the rows above it, not %s\n", FNR, folder, deps[i]; bad = 1
      }
      allow[folder, deps[i]] = 1
    }
    next
  }
  FNR == 1 {
    from = FILENAME; sub(/^src\//, "", from); sub(/\/.*/, "", from)
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]/ {
    inc = $0
    sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", inc)
    quote = substr(inc, 1, 1)
    inc = substr(inc, 2)
    sub(quote == "<" ? ">.*" : "\".*", "", inc)
    if (inc ~ /(^|\/)\.\.(\/|$)/) {
      printf "%s:%d: includes \"%s\": name the folder from src/ instead of climbing with ..\n", FILENAME, FNR, inc; bad = 1
      next
    }
    if (inc !~ /\//) next          # a header of the same folder, or a library header
    to = inc; sub(/\/.*/, "", to)
    if (!(to in row)) {
      if (quote == "\"") { printf "%s:%d: includes \"%s\": %s/ is no folder of src/LAYERS\n", FILENAME, FNR, inc, to; bad = 1 }
      next                           # <SDL2/SDL.h>, <nlohmann/json.hpp>: libraries
    }
    if (!(from in row)) next         # reported above as a folder without a row
    if (to == from || ((from, to) in allow)) next
    why = row[to] > row[from] ? to "/ sits above " from "/" : "the row of " from "/ does not name " to "/"
    printf "%s:%d: includes \"%s\", but %s/ may not include %s/ (src/LAYERS: %s)\n", FILENAME, FNR, inc, from, to, why
    bad = 1
  }
  END { exit bad }
' src/LAYERS; then
  status=1
fi
exit $status
