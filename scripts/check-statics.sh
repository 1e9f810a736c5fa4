#!/usr/bin/env bash
# The mutable-static check: every variable of src/ outside engine/ that lives for the whole process (a
# static field, a static or global at file scope, a static inside a function) must say why it may, in a
# comment that starts with "static:", on its line or above it (for example "// static: the service
# installed for the process" or "// static: a weak handle to the one live object"); a reason above covers
# the run of such variables right below it, up to a blank line or other code. Game state is no static: it
# lives in the game context (src/platform/GameContext.h), so the reason says why the variable is not
# game state (an installed service, a lock, a weak handle, a start-up setting, an engine-side cache).
# Constants (const, constexpr) need no reason. Prints one line per variable without one, "FILE:LINE:
# declaration", and exits 1 when there is any; exits 0 silently otherwise.
#
#   bash scripts/check-statics.sh [--count] [ROOT]
#     --count  print how many mutable statics each folder has (with or without a reason) and exit 0
#     ROOT     the checkout (default: the one this script is in)
set -euo pipefail
count=0
if [ "${1:-}" = "--count" ]; then count=1; shift; fi
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"
files=$(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inl' \) \
          -not -path 'src/engine/*' | LC_ALL=C sort)
[ -n "$files" ] || exit 0

status=0
if ! printf '%s\n' "$files" | xargs awk -v count="$count" '
  function reset_file() { depth = 0; incomment = 0; covered = 0; split("", kind) }
  FNR == 1 { reset_file() }
  {
    raw = $0
    line = raw
    # Block comments, line comments and string literals do not count as code.
    if (incomment) {
      if (line ~ /\*\//) { sub(/^.*\*\//, "", line); incomment = 0 } else { line = "" }
    }
    gsub(/\/\*[^*]*\*+([^/*][^*]*\*+)*\//, "", line)
    if (line ~ /\/\*/) { sub(/\/\*.*/, "", line); incomment = 1 }
    comment = ""
    if (match(line, /\/\/.*/)) { comment = substr(line, RSTART); line = substr(line, 1, RSTART - 1) }
    gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
    gsub(/'\''([^'\''\\]|\\.)*'\''/, "0", line)

    reason = (comment ~ /^\/\/[[:space:]]*static:/)
    code = line; gsub(/^[[:space:]]+|[[:space:]]+$/, "", code)

    # Where the line starts: inside how many function bodies, classes and namespaces.
    inBody = 0; inClass = 0
    for (i = 1; i <= depth; i++) { if (kind[i] == "b") inBody = 1; if (kind[i] == "c") inClass = 1 }

    mutableStatic = 0
    if (code != "" && code !~ /^#/) {
      decl = code
      isStatic = (decl ~ /(^|[[:space:]])(static|thread_local)[[:space:]]/ && decl !~ /static_(assert|cast)/)
      # A variable: a declaration ending at ";" or "= ..." or "{...};" whose part before "=" or "{" has no
      # parenthesis (that would be a function) and no constant qualifier.
      head = decl; sub(/[={;].*/, "", head)
      variable = (decl ~ /;[[:space:]]*$/ || decl ~ /=/) && head !~ /\(/ && head !~ /(^|[^a-z_])(constexpr|consteval|constinit|using|typedef|friend|return|extern|class|struct|enum|union|namespace|template|concept|operator|case|goto|throw|delete|new)([^a-z_]|$)/ && head ~ /[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(\[[^]]*\])*[[:space:]]*$/ && head ~ /[[:space:]]/
      isConst = (head ~ /(^|[^a-z_])const([^a-z_]|$)/ && head !~ /const[[:space:]]*[*&][^*&]*$/) || (head ~ /\*[[:space:]]*const[[:space:]]/)
      if (variable && !isConst) {
        if (isStatic) mutableStatic = 1                       # a static field, file static or function static
        else if (!inBody && !inClass && depth == nsDepth(depth)) mutableStatic = 1   # a global at file scope
      }
      if (mutableStatic) {
        folder = FILENAME; sub(/^src\//, "", folder); sub(/\/.*/, "", folder)
        total[folder]++
        if (reason || covered) withReason[folder]++
        else { missing[folder]++; if (!count) printf "%s:%d: %s\n", FILENAME, FNR, code }
      }
    }

    # Braces opened on this line: a namespace, a class or struct, or anything else (a body).
    n = split(line, ch, "")
    what = "b"
    if (code ~ /^(inline[[:space:]]+)?namespace([[:space:]]|\{|$)/ || code ~ /^extern[[:space:]]*""/) what = "n"
    else if (code ~ /(^|[[:space:]])(class|struct|union)[[:space:]]+[A-Za-z_]/ && code !~ /\(/) what = "c"
    else if (code ~ /^(class|struct|union)[[:space:]]*\{/) what = "c"
    for (i = 1; i <= n; i++) {
      if (ch[i] == "{") { kind[++depth] = what; what = "b" }
      else if (ch[i] == "}" && depth > 0) depth--
    }
    # A reason alone on its line covers the variables below it until a blank line or other code.
    if (reason && code == "") covered = 1
    else if (code == "" && comment == "") covered = 0
    else if (code != "" && !mutableStatic) covered = 0
  }
  function nsDepth(d,   i, k) { k = 0; for (i = 1; i <= d; i++) if (kind[i] == "n") k++; return k }
  END {
    if (count) {
      for (f in total) printf "%-12s %3d mutable statics, %3d with a reason, %3d without\n", f, total[f], withReason[f] + 0, missing[f] + 0
      exit 0
    }
    for (f in missing) bad = 1
    exit bad
  }
'; then
  status=1
fi
exit $status
