#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all are
# present it only checks and returns; apt-get update runs only when something
# is missing. With --fuzz it adds clang and its sanitizer and fuzzer runtimes
# for the libFuzzer build of fuzz/.
set -euo pipefail

fuzz=0
for argument in "$@"; do
  case "$argument" in
    --fuzz) fuzz=1 ;;
    *) echo "usage: $0 [--fuzz]" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libicu-dev nlohmann-json3-dev libpcre2-dev libssl-dev libffi-dev libsqlite3-dev
  libcurl4-openssl-dev libcpp-httplib-dev libzip-dev
  # libzip's CMake package names its command-line tools, so find_package(libzip) needs them.
  zipcmp zipmerge ziptool
  qt6-base-dev libqscintilla2-qt6-dev qt6-webengine-dev
  xvfb xauth
  lua5.4 python3 valgrind
)

# libFuzzer's runtime is only recommended by clang's package, and recommendations are not installed.
if [ "$fuzz" -eq 1 ]; then
  packages+=(clang libclang-rt-dev)
fi

# The info page's libraries are installed with npm. A Node.js of its own (whose package conflicts
# with Debian's npm) is kept; Debian's npm reads the lock file too.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
