#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; the exit status is
# the tests' result.
#   ./test.sh              the normal build, in build/
#   ./test.sh --sanitize   the same tests under AddressSanitizer (with
#                          LeakSanitizer) and UndefinedBehaviorSanitizer,
#                          in build-sanitize/
#   ./test.sh --tsan       the physics tests and the committed state hashes
#                          under ThreadSanitizer, which watches the step's
#                          threads (every step that can split does, on 4
#                          threads), in build-tsan/
#   ./test.sh --clang      the committed state hashes from a Clang build of
#                          the library and their test, in build-clang/
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# The real-window test plays the game under a virtual X server, types with
# xdotool and takes its screenshot with xwd and netpbm; Mesa gives the
# OpenGL renderer there.
scripts/install-packages.sh xvfb xdotool x11-apps netpbm libgl1-mesa-dri

if [[ ${1:-} == --sanitize ]]; then
  scripts/setup.sh build-sanitize -DKINETRA_SANITIZE=ON -DKINETRA_BUILD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
  cd build-sanitize
elif [[ ${1:-} == --tsan ]]; then
  KINETRA_TARGET="physics_tests determinism_tests" scripts/setup.sh build-tsan -DKINETRA_TSAN=ON \
    -DKINETRA_BUILD_BENCH=OFF
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  export KINETRA_TEST_THREADS=4
  cd build-tsan
  exec ctest --output-on-failure -j "$(nproc)" -R '^(physics|determinism)\.'
elif [[ ${1:-} == --clang ]]; then
  scripts/install-packages.sh clang
  KINETRA_TARGET=determinism_tests scripts/setup.sh build-clang -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKINETRA_BUILD_BENCH=OFF
  cd build-clang
  exec ctest --output-on-failure -j "$(nproc)" -R '^determinism\.'
else
  scripts/setup.sh build
  cd build
fi
ctest --output-on-failure -j "$(nproc)"
