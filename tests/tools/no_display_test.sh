#!/usr/bin/env bash
# The workbench started without a reachable display prints one line saying what it needs and
# ends with exit code 1 (not Qt's abort after its lines about platform plugins).
# Usage: no_display_test.sh <dral-ide>
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
expected="dral-ide needs a display: start it in a graphical session (or under Xvfb), or set QT_QPA_PLATFORM=offscreen"
failed=0

check() {
  local name=$1
  shift
  local output status
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" "$@" "$program" 2>&1)
  status=$?
  if [ "$status" -ne 1 ] || [ "$output" != "$expected" ]; then
    echo "$name: exit code $status, output:"
    echo "$output"
    failed=1
  fi
}

check "no display"
# A display named but not there: the window system refuses the connection.
check "unreachable display" DISPLAY=:1987
check "unknown platform" QT_QPA_PLATFORM=no-such-platform
exit $failed
