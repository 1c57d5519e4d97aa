#!/usr/bin/env bash
# Builds the API fuzzer with clang and runs it for a bounded time.
#   fuzz/run_api_fuzz.sh [seconds] [extra libFuzzer options...]   (default 60)
# Every input is a program of API calls run with the library's step and with
# the reference step of the tests (see fuzz/api_fuzz.cpp).
# KINETRA_FUZZ_THREADS=1 keeps the step on one thread; 2 (the default) lets
# it split wherever it can. The growing corpus lives in fuzz/corpus-run/api
# (not kept in git), started from the seeds in fuzz/seeds/api, which
# make_api_seeds writes when the folder is empty. Inputs that crash, hang,
# leak or end the two steps differently go to fuzz/corpus-run/findings/ as
# api-t<threads>-*; once fixed, keep them as regression inputs in
# tests/data/api/, which physics.ApiReplay replays with the seeds.
# KINETRA_FUZZ_BUILD picks another build folder (default build-fuzz/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift $(($# < 1 ? $# : 1))
threads=${KINETRA_FUZZ_THREADS:-2}
build=${KINETRA_FUZZ_BUILD:-$root/build-fuzz}
"$root/scripts/install-packages.sh" clang libclang-rt-14-dev cmake ninja-build pkg-config \
  libsdl2-dev libsdl2-ttf-dev libpng-dev zlib1g-dev libfontconfig-dev fonts-dejavu-core

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target api_fuzz make_api_seeds

seeds=$root/fuzz/seeds/api
if [[ -z $(ls -A "$seeds" 2>/dev/null) ]]; then
  mkdir -p "$seeds"
  "$build/make_api_seeds" "$seeds"
fi
mkdir -p "$root/fuzz/corpus-run/api" "$root/fuzz/corpus-run/findings"

export KINETRA_FUZZ_THREADS=$threads
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
"$build/api_fuzz" -max_total_time="$seconds" -max_len=2048 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$root/fuzz/corpus-run/findings/api-t$threads-" -print_final_stats=1 "$@" \
  "$root/fuzz/corpus-run/api" "$seeds"
