#!/usr/bin/env bash
# Builds the frame benchmark (Release) and prints what one game frame costs
# (world step and all drawing on the memory display at 1024x768) over a
# scripted drive, against the 16.7 ms a frame has at 60 Hz.
#   bench/frame.sh [SCRIPT] [build-dir]
# SCRIPT is an input script (game/input_script.h); by default
# tests/data/drive_to_exit.txt.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script=${1:-tests/data/drive_to_exit.txt}
build=${2:-"$root/build-bench"}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKINETRA_BUILD_TESTS=OFF -DKINETRA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target dustrunner_bench >/dev/null

# The game reads media/ from the working directory.
[[ $script == /* ]] || script="$PWD/$script"
cd "$root"
out=$("$build/bench/dustrunner_bench" --script "$script" 2>/dev/null)
printf '\nGame frame at 1024x768 on the memory display, %s (%s)\n' "$script" "$(date -u '+%Y-%m-%d %H:%M UTC')"
awk '/^GameFrame/ {
  for (i = 1; i <= NF; i++) {
    split($i, kv, "=")
    if (kv[1] == "median_ms") median = kv[2]
    if (kv[1] == "worst_ms") worst = kv[2]
  }
  printf "%-10s %10s %10s %10s %14s %16s\n", "frames", "mean ms", "median ms", "worst ms", "mean/16.7 ms", "median/16.7 ms"
  printf "%-10s %10.3f %10.3f %10.3f %13.1f%% %15.1f%%\n", $6, $2, median, worst, 100 * $2 / (1000 / 60), 100 * median / (1000 / 60)
}' <<<"$out"
