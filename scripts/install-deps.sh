#!/usr/bin/env bash
# Installs the Debian 12 packages Vantorel needs to build, test and run.
# Skips what is already installed; fails with a clear message when it cannot install.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang make pkg-config
  qt6-base-dev libqt6svg6 qt6-translations-l10n libicu-dev zlib1g-dev libsodium-dev libmimalloc-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ofx python3-ofxparse
  desktop-file-utils shared-mime-info libglib2.0-bin appstream groff-base
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The writer's tests run the amount formatting under a German process locale,
# which Debian does not generate unless asked.
need_locale=false
if ! locale -a 2>/dev/null | grep -qixE 'de_DE\.utf-?8'; then
  need_locale=true
fi

if [ ${#missing[@]} -eq 0 ] && ! $need_locale; then
  exit 0
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
fi
if $need_locale; then
  echo "Generating the locale de_DE.UTF-8" >&2
fi
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    if [ ${#missing[@]} -gt 0 ]; then
      echo "error: these Debian packages are missing and this user cannot install them: ${missing[*]}" >&2
    fi
    if $need_locale; then
      echo "error: the locale de_DE.UTF-8 is missing and this user cannot generate it" >&2
    fi
    echo "       run 'make deps' as root or as a user with sudo." >&2
    exit 1
  fi
else
  SUDO=
fi

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
    echo "note: apt-get install failed; refreshing the package lists and trying once more" >&2
    if ! { $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; }; then
      echo "error: could not install the Debian packages: ${missing[*]}" >&2
      exit 1
    fi
  fi
fi

if $need_locale; then
  # Debian ships the line commented out; add it where the file lacks it.
  $SUDO sed -i -E 's/^#[[:space:]]*(de_DE\.UTF-8 UTF-8)[[:space:]]*$/\1/' /etc/locale.gen
  if ! grep -qxE 'de_DE\.UTF-8 UTF-8[[:space:]]*' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  if ! $SUDO locale-gen >/dev/null; then
    echo "error: locale-gen could not generate de_DE.UTF-8" >&2
    exit 1
  fi
fi
