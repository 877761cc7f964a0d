#!/usr/bin/env bash
# `make run` builds the program and nothing else (no test or benchmark programs), then starts
# it. Reads what make would do without doing it.
# Usage: make_run_test.sh <source folder>
set -euo pipefail
commands=$(make --no-print-directory -n -C "$1" run JOBS=1)
builds=$(grep -E '^cmake --build ' <<<"$commands" || true)
if [ -z "$builds" ]; then
  echo "make run builds nothing:"; echo "$commands"; exit 1
fi
if grep -vqE -- '--target dral-ide$' <<<"$builds"; then
  echo "make run builds more than the program:"; echo "$builds"; exit 1
fi
grep -qE '^build/release/ui/dral-ide$' <<<"$commands" || { echo "make run does not start the program:"; echo "$commands"; exit 1; }
