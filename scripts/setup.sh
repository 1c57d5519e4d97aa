#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then
# configures and builds with every core. Shared by play.sh and test.sh.
# Doxygen is among them, so that `--target docs` (the API reference) exists.
#   scripts/setup.sh [build-dir] [extra cmake args...]
# KINETRA_TARGET="name ..." builds only those targets (and what they need).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/install-packages.sh" \
  cmake ninja-build g++ pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsdl2-dev libsdl2-ttf-dev libpng-dev zlib1g-dev \
  libfontconfig-dev fonts-dejavu-core libimgui-dev doxygen

build_dir=${1:-"$root/build"}
shift || true
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# shellcheck disable=SC2086 # one word per target
cmake --build "$build_dir" --parallel "$(nproc)" ${KINETRA_TARGET:+--target $KINETRA_TARGET}
