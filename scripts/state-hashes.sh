#!/usr/bin/env bash
# Writes tests/determinism/state_hashes.inc afresh from tools/state_hashes:
# the one command to run when the step, the media or the recorded drive
# change on purpose. The normal build in build/ (or the folder given).
#   scripts/state-hashes.sh [build-dir]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
KINETRA_TARGET=state_hashes scripts/setup.sh "$build"
"$build/tools/state_hashes" > tests/determinism/state_hashes.inc.new
mv tests/determinism/state_hashes.inc.new tests/determinism/state_hashes.inc
cat tests/determinism/state_hashes.inc
