#!/usr/bin/env bash
# Builds the soak (Release) and runs it: random steering, thrust and resets
# for FRAMES frames (100 000 by default), checking the world's health and
# the heap as it goes. A failure prints the seed and frame that replay it.
#   bench/soak.sh [FRAMES] [SEED] [build-dir]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
frames=${1:-100000}
seed=${2:-1}
build=${3:-"$root/build-bench"}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKINETRA_BUILD_TESTS=OFF -DKINETRA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target dustrunner_soak >/dev/null

cd "$root"  # the game reads media/ from the working directory
start=$(date +%s)
status=0
"$build/tools/dustrunner_soak" --frames "$frames" --seed "$seed" || status=$?
echo "soak took $(($(date +%s) - start)) s in all"
exit $status
