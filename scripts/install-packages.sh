#!/usr/bin/env bash
# Installs the Debian packages given that are not installed yet: one
# apt-get update when something is missing, as root or through sudo, never
# a question from apt. Without root and without a usable sudo it lists the
# missing packages, says how to install them, and stops with status 1.
#   scripts/install-packages.sh PACKAGE...
set -euo pipefail
missing=()
for pkg in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == *"install ok installed"* ]] || missing+=("$pkg")
done
((${#missing[@]})) || exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  # sudo may ask for a password only where someone can type it.
  if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [[ -t 0 ]]; }; then
    sudo_cmd=(sudo)
  else
    {
      echo "These Debian packages are missing: ${missing[*]}"
      echo "Installing them needs root, and this user is not root and cannot use sudo here."
      echo "Ask an administrator to run:"
      echo "  apt-get install --no-install-recommends ${missing[*]}"
      echo "then run this again."
    } >&2
    exit 1
  fi
fi
echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q </dev/null
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
