#!/usr/bin/env bash
# Counts the machine instructions each benchmark script of bench/scripts takes in script-runner
# under callgrind: a figure that, unlike the time, does not move with the machine's load, for
# comparing two builds of the engine.
# Usage: bench/count-instructions.sh [path/to/script-runner]   (default: the optimised build's)
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
runner="${1:-$here/../build/release/tests/script-runner}"
if [ ! -x "$runner" ]; then
  echo "script-runner not found at $runner (run: make build-release)" >&2
  exit 2
fi
command -v valgrind >/dev/null || { echo "valgrind is missing (run: make deps)" >&2; exit 2; }

printf "%-8s %16s\n" script instructions
for name in fib loop strings sieve calls; do
  count="$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$runner" "$here/scripts/$name.pas" 2>&1 \
    >/dev/null | awk '/Collected/ { print $4 }')"
  printf "%-8s %16s\n" "$name" "${count:-error}"
done
