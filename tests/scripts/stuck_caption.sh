#!/usr/bin/env bash
# Drives the buggy into the level's left wall and keeps steering: it climbs
# the wall and falls on its side there. Once it has lain on its side for a
# second, or driven for four seconds without getting anywhere, the overlay
# says how to get out, until the reset takes the caption away again.
#   tests/scripts/stuck_caption.sh RUNNER OUT_DIR
set -euo pipefail
runner=$1
out=$2
rm -rf "$out"
mkdir -p "$out/shots"
cat >"$out/script.txt" <<'SCRIPT'
1-400 hold Left
401 hit R
SCRIPT
"$runner" --frames 420 --script "$out/script.txt" --trace "$out/trace.txt" --shots "$out/shots" --every 400 >/dev/null

fail() { echo "stuck caption: $*" >&2; exit 1; }
# Column 8 of the trace: 1 while the caption shows.
first=$(awk 'NR > 1 && $8 == 1 { print $1; exit }' "$out/trace.txt")
[[ -n $first ]] || fail "no caption in 400 frames against the wall (trace in $out/trace.txt)"
[[ $first -ge 60 && $first -le 300 ]] || fail "the caption came in frame $first, not after 1 to 4 s"
awk -v f="$first" 'NR > 1 && $1 >= f && $1 <= 400 && $8 != 1 { print "frame " $1 ": no caption"; bad = 1 } END { exit bad }' \
  "$out/trace.txt" || fail "the caption went away while still stuck"
awk 'NR > 1 && $1 > 400 && $8 != 0 { print "frame " $1 ": caption"; bad = 1 } END { exit bad }' "$out/trace.txt" ||
  fail "the caption stayed after the reset"
echo "ok: caption from frame $first until the reset in frame 401; screenshot $out/shots/frame000400.png"
