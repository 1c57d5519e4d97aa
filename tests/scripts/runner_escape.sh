#!/usr/bin/env bash
# Escape ends the display-free runner in the frame it is hit, after that
# frame has been drawn: the trace stops there and the frame's screenshot
# exists.
#   tests/scripts/runner_escape.sh RUNNER OUT_DIR
set -euo pipefail
runner=$1
out=$2
rm -rf "$out"
mkdir -p "$out/shots"
printf '1-200 hold Right\n120 hit Escape\n' >"$out/script.txt"
said=$("$runner" --frames 500 --script "$out/script.txt" --trace "$out/trace.txt" --shots "$out/shots" --every 40)
fail() { echo "escape: $*" >&2; exit 1; }
[[ $said == "120 frames" ]] || fail "the runner said '$said'"
[[ $(tail -n 1 "$out/trace.txt" | cut -d' ' -f1) == 120 ]] || fail "the trace goes on past frame 120"
[[ -s $out/shots/frame000120.png && ! -e $out/shots/frame000160.png ]] || fail "screenshots: $(ls "$out/shots")"
echo ok
