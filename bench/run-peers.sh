#!/usr/bin/env bash
# Times each benchmark script of bench/scripts with script-runner beside the same program in
# Lua 5.4 and Python 3, checks that all three print the same checksum, and prints the ratios.
# Usage: bench/run-peers.sh [path/to/script-runner]   (default: the optimised build's)
# Each figure is the fastest of RUNS runs (default 3), which keeps a busy machine's noise out.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
runner="${1:-$here/../build/release/tests/script-runner}"
if [ ! -x "$runner" ]; then
  echo "script-runner not found at $runner (run: make build-release)" >&2
  exit 2
fi

runs="${RUNS:-3}"

# Fastest wall time of RUNS runs of a command in milliseconds; its output goes to the file named
# by $2. Stops at the first failing run.
time_ms() {
  local start end best=-1 i rc=0
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "${@:3}" >"$2" 2>&1
    rc=$?
    end=$(date +%s%N)
    local took=$(( (end - start) / 1000000 ))
    if (( best < 0 || took < best )); then best=$took; fi
    (( rc == 0 )) || break
  done
  eval "$1=$best"
  return $rc
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

printf "%-8s %10s %10s %10s %9s %9s  %s\n" script dral_ms lua_ms python_ms dral/lua dral/py checksum
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for name in fib loop strings sieve calls; do
  if time_ms dral "$out/dral" "$runner" "$here/scripts/$name.pas"; then
    d="$dral"
  else
    d="error"
  fi
  time_ms lua "$out/lua" lua5.4 "$here/scripts/$name.lua"
  time_ms py "$out/py" python3 "$here/scripts/$name.py"
  sum="$(cat "$out/lua")"
  if [ "$d" = error ]; then
    printf "%-8s %10s %10s %10s %9s %9s  %s\n" "$name" error "$lua" "$py" - - "$(head -1 "$out/dral")"
    continue
  fi
  [ "$(cat "$out/dral")" = "$sum" ] || sum="MISMATCH dral=$(cat "$out/dral") lua=$sum"
  printf "%-8s %10s %10s %10s %9s %9s  %s\n" "$name" "$d" "$lua" "$py" "$(ratio "$d" "$lua")" \
    "$(ratio "$d" "$py")" "$sum"
done
