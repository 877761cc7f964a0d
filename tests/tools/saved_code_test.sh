#!/bin/bash
# A script run from its saved compiled code prints what it prints from source:
# saved_code_test.sh RUNNER SCRIPT [RUNNER OPTIONS...]
set -euo pipefail
runner=$1
script=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$runner" "$script" "$@" --save-code "$dir/code.bin" > "$dir/from-source.txt"
"$runner" "$dir/code.bin" "$@" --load-code > "$dir/from-code.txt"
test -s "$dir/from-source.txt"
diff "$dir/from-source.txt" "$dir/from-code.txt"
