#!/usr/bin/env bash
# Builds the body-file fuzzer with clang and runs it for a bounded time.
#   fuzz/run_body_fuzz.sh [seconds] [extra libFuzzer options...]   (default 60)
# The growing corpus lives in fuzz/corpus-run/body (not kept in git), started
# from the committed seeds in fuzz/seeds/body: valid files of every version.
# Inputs that crash, hang or fail the save-and-load check are written to
# fuzz/corpus-run/findings/ as body-*; once fixed, keep them as regression
# inputs in tests/data/body/, where a test loads and saves every file.
# KINETRA_FUZZ_BUILD picks another build folder (default build-fuzz/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build=${KINETRA_FUZZ_BUILD:-$root/build-fuzz}
"$root/scripts/install-packages.sh" clang libclang-rt-14-dev cmake ninja-build pkg-config \
  libsdl2-dev libsdl2-ttf-dev libpng-dev zlib1g-dev libfontconfig-dev fonts-dejavu-core

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target body_load_fuzz make_body_seeds

if [[ -z $(ls -A "$root/fuzz/seeds/body" 2>/dev/null) ]]; then
  mkdir -p "$root/fuzz/seeds/body"
  "$build/make_body_seeds" "$root/fuzz/seeds/body"
fi
mkdir -p "$root/fuzz/corpus-run/body" "$root/fuzz/corpus-run/findings"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
"$build/body_load_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$root/fuzz/corpus-run/findings/body-" -print_final_stats=1 "$@" \
  "$root/fuzz/corpus-run/body" "$root/fuzz/seeds/body"
