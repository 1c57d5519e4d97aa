#!/usr/bin/env bash
# Builds a fuzzer with clang and runs it for a bounded time.
#   fuzz/run_fuzz.sh zone|body|api [seconds] [extra libFuzzer options...]   (default 60)
# zone and body load damaged files; api runs programs of API calls (see
# run_api_fuzz.sh).
# The growing corpus lives in fuzz/corpus-run/KIND (not kept in git), started
# from the committed seeds in fuzz/seeds/KIND: valid files made by Save (for
# bodies, files of every version). Inputs that crash, hang or fail the
# save-and-load check are written to fuzz/corpus-run/findings/ as KIND-*;
# once fixed, keep them as regression inputs in tests/data/KIND/, where a
# test loads every file.
# KINETRA_FUZZ_BUILD picks another build folder (default build-fuzz/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kind=${1:?usage: fuzz/run_fuzz.sh zone|body|api [seconds] [libFuzzer options...]}
# Files up to 1 MB, which libFuzzer may reach at once (-len_control=0)
# rather than growing its inputs slowly from the largest seed.
max_len=1048576
findings=$kind
case $kind in
  zone) fuzzer=zone_fuzz ;;
  body) fuzzer=body_load_fuzz ;;
  api)
    fuzzer=api_fuzz
    max_len=2048  # programs, not files: a few hundred operations at most
    # Each input picks 1 to 4 threads unless KINETRA_FUZZ_THREADS fixes the count.
    findings=api-t${KINETRA_FUZZ_THREADS:-any}
    ;;
  *) echo "unknown fuzzer '$kind': zone, body or api" >&2; exit 2 ;;
esac
seeder=make_${kind}_seeds
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
build=${KINETRA_FUZZ_BUILD:-$root/build-fuzz}
"$root/scripts/install-packages.sh" clang libclang-rt-14-dev cmake ninja-build pkg-config \
  libsdl2-dev libsdl2-ttf-dev libpng-dev zlib1g-dev libfontconfig-dev fonts-dejavu-core

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "$fuzzer" "$seeder"

seeds=$root/fuzz/seeds/$kind
if [[ -z $(ls -A "$seeds" 2>/dev/null) ]]; then
  mkdir -p "$seeds"
  picture=()  # the file seeds embed a real picture
  [[ $kind != api ]] && picture=("$root/media/kinetralogo.png")
  "$build/$seeder" "$seeds" "${picture[@]}"
fi
mkdir -p "$root/fuzz/corpus-run/$kind" "$root/fuzz/corpus-run/findings"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
"$build/$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -len_control=0 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$root/fuzz/corpus-run/findings/$findings-" -print_final_stats=1 "$@" \
  "$root/fuzz/corpus-run/$kind" "$seeds"
