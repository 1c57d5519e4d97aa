#!/usr/bin/env bash
# Replays the recorded drive with the display-free runner: the buggy reaches
# the exit, is carried to the entry, lands there and drives on, with eleven
# crates all the way and a screenshot every 200 frames.
#   tests/scripts/recorded_drive.sh RUNNER OUT_DIR
set -euo pipefail
runner=$1
out=$2
script=tests/data/drive_to_exit.txt
rm -rf "$out"
mkdir -p "$out/shots"

# The script's last line names its last frame.
frames=$(awk '{ split($1, r, "-"); last = r[2] ? r[2] : r[1] } END { print last }' "$script")
"$runner" --frames "$frames" --script "$script" --trace "$out/trace.txt" --shots "$out/shots" --every 200 \
  --threads 1 >/dev/null

fail() { echo "recorded drive: $*" >&2; exit 1; }

# The carry: the chassis beyond the exit corner in one frame, near the entry
# in the next.
read -r carried landedX <<<"$(awk 'NR > 1 {
    if (px > 4695 && py > 1125 && $2 < 300 && !c) { c = $1; lx = $2 }
    px = $2; py = $3 }
  END { print c + 0, lx + 0 }' "$out/trace.txt")"
[[ $carried -gt 0 ]] || fail "the buggy never reached the exit (trace in $out/trace.txt)"
echo "carried to the entry in frame $carried"

# After the carry it falls, lands and drives on, upright and inside the world.
read -r x y rot <<<"$(tail -n 1 "$out/trace.txt" | awk '{ print $2, $3, $4 }')"
awk -v x="$x" -v lx="$landedX" 'BEGIN { exit !(x > lx + 100) }' || fail "no drive after the carry: x $x"
awk -v y="$y" 'BEGIN { exit !(y > 130 && y < 1536) }' || fail "ended at y $y"
awk -v r="$rot" 'BEGIN { exit !(r > -60 && r < 60) }' || fail "ended on its side or roof: rotation $rot"
awk 'NR > 1 && $5 != 11 { print "frame " $1 ": " $5 " crates"; bad = 1 } END { exit bad }' "$out/trace.txt" ||
  fail "the crate count changed"

# Screenshots: 1024 x 768 PNGs, one per 200 frames.
shots=("$out"/shots/*.png)
[[ ${#shots[@]} -eq $((frames / 200)) ]] || fail "${#shots[@]} screenshots for $frames frames"
for shot in "${shots[@]}"; do
  [[ $(od -An -tx1 -j12 -N12 "$shot" | tr -d ' \n') == 494844520000040000000300 ]] ||
    fail "$shot is not a 1024 x 768 PNG"
done
# The step's result is the same on any number of threads.
"$runner" --frames "$frames" --script "$script" --trace "$out/trace4.txt" --threads 4 >/dev/null
cmp -s "$out/trace.txt" "$out/trace4.txt" || fail "the trace on 4 threads differs from the one on 1"

echo "ok: $frames frames, ${#shots[@]} screenshots in $out/shots"
