#!/usr/bin/env bash
# Times the compile of the dispatch loop's file (engine/core/machine_dispatch.cpp with the quick
# run it includes), the one file whose build time grows with the loop, in the three builds that
# compile it: GCC optimised and GCC sanitized as the Makefile's builds give their flags, and clang
# with the fuzz build's sanitizers at -O2. Prints the wall seconds of each; a build that fails
# prints "error".
# Usage: bench/compile-dispatch.sh [source root] [build...]
#   source root: a checkout to compile (default: this one), e.g. a worktree of an older commit
#   build: gcc-release, gcc-sanitized, clang-fuzz (default: all three, in that order)
set -uo pipefail

root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
shift $(( $# > 0 ? 1 : 0 ))
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(gcc-release gcc-sanitized clang-fuzz)

warnings=(-Wall -Wextra -Wno-unused-parameter)
sanitizers=(-fno-sanitize-recover=undefined -fno-omit-frame-pointer)
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

printf "%-14s %10s\n" build seconds
for build in "${builds[@]}"; do
  case "$build" in
    gcc-release) command=(g++ -O3 -DNDEBUG "${warnings[@]}" -Wno-restrict) ;;
    gcc-sanitized) command=(g++ -g -O1 "${warnings[@]}" -Wno-restrict -fsanitize=address,undefined "${sanitizers[@]}") ;;
    clang-fuzz) command=(clang++ -O2 "${warnings[@]}" -fsanitize=fuzzer-no-link,address,undefined "${sanitizers[@]}") ;;
    *) echo "unknown build: $build" >&2; exit 2 ;;
  esac
  start=$EPOCHREALTIME
  if "${command[@]}" -I"$root" -std=c++20 -fno-tree-slp-vectorize -c "$root/engine/core/machine_dispatch.cpp" \
       -o "$scratch/machine_dispatch.o" 2>"$scratch/errors"; then
    awk -v build="$build" -v start="$start" -v end="$EPOCHREALTIME" 'BEGIN { printf "%-14s %10.1f\n", build, end - start }'
  else
    printf "%-14s %10s\n" "$build" error
    head -5 "$scratch/errors" >&2
  fi
done
