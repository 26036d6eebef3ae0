#!/usr/bin/env bash
# Installs the Debian 12 packages Vantorel needs to build, test and run.
# Skips what is already installed; fails with a clear message when it cannot install.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang make pkg-config
  qt6-base-dev libicu-dev zlib1g-dev libsodium-dev libmimalloc-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ofx python3-ofxparse
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "error: these Debian packages are missing and this user cannot install them: ${missing[*]}" >&2
    echo "       run 'make deps' as root, or install them with apt-get." >&2
    exit 1
  fi
else
  SUDO=
fi

export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "note: apt-get install failed; refreshing the package lists and trying once more" >&2
  if ! { $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; }; then
    echo "error: could not install the Debian packages: ${missing[*]}" >&2
    exit 1
  fi
fi
