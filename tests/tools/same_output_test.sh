#!/bin/bash
# Two scripts print the same lines: same_output_test.sh RUNNER FIRST SECOND
set -euo pipefail
runner=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$runner" "$2" > "$dir/first.txt"
"$runner" "$3" > "$dir/second.txt"
test -s "$dir/first.txt"
diff "$dir/first.txt" "$dir/second.txt"
