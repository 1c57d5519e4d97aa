#!/usr/bin/env bash
# Runs the samples program in a real window under a virtual X server: '2'
# switches to the rope and bridge scene, the mouse drags the bridge's pin,
# a screenshot must show the panels over the scene, then Escape must end
# the program with status 0.
#   tests/samples/real_window.sh SAMPLES SHOT_CHECK OUT_DIR
# OUT_DIR keeps the screenshot (screen.png) and the logs.
set -euo pipefail
samples=$1
shot_check=$2
out=$3
screen_w=1280
screen_h=1024

screen_test="samples window"
app_log=samples.log
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/virtual_screen.sh"
need_screen_tools
[[ -x $samples ]] || fail "no samples program at $samples"

mkdir -p "$out"
rm -f "$out"/screen.png "$out"/screen.xwd "$out"/display "$out"/*.log

app_pid=
cleanup() {
  if [[ -n $app_pid ]] && kill -0 "$app_pid" 2>/dev/null; then kill -9 "$app_pid" 2>/dev/null || true; fi
  stop_virtual_screen
}
trap cleanup EXIT

start_virtual_screen "$screen_w" "$screen_h" "$out"

alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended early"; }
key() { timeout 5 xdotool key --window "$window" "$1" || fail "xdotool could not send $1"; }
# Waits up to $2 seconds for the program's log to hold a line matching $1.
seen() {
  for _ in $(seq $(($2 * 10))); do
    grep -q "$1" "$out/samples.log" && return 0
    alive
    sleep 0.1
  done
  return 1
}
wait_log() { seen "$1" "$2" || fail "no '$1' in the program's output within $2 s"; }

start_samples() {
  SDL_AUDIODRIVER=dummy "$samples" >"$out/samples.log" 2>&1 &
  app_pid=$!
}
start_samples
window=
retried=
deadline=$((SECONDS + 30))
while ((SECONDS < deadline)); do
  # A virtual server under a loaded machine has once refused the first
  # window of a fresh program ("x11 not available"): that gets one more try.
  if [[ -z $retried ]] && ! kill -0 "$app_pid" 2>/dev/null && grep -q "cannot open a window" "$out/samples.log"; then
    say "the program could not open its window: $(tail -n 1 "$out/samples.log"); starting it once more"
    retried=1
    sleep 1
    start_samples
    continue
  fi
  alive
  # By its title, or else by its process (the title is set just after the window opens).
  window=$(timeout 5 xdotool search --onlyvisible --name '^kinetra samples$' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] || window=$(timeout 5 xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || fail "no 'kinetra samples' window within 30 s"
eval "$(timeout 5 xdotool getwindowgeometry --shell "$window")"
say "window $window at $X,$Y, ${WIDTH}x${HEIGHT}"
timeout 5 xdotool windowfocus "$window" >/dev/null 2>&1 || true
wait_log "scene pile" 10

# Keys 1-9 pick scenes; again if the first key came before the focus.
for attempt in 1 2 3; do
  timeout 5 xdotool windowfocus "$window" >/dev/null 2>&1 || true
  key 2
  seen "scene rope" 5 && break
  say "no switch to the rope scene after '2' (attempt $attempt)"
done
wait_log "scene rope" 1
sleep 1

# The bridge's pinned left end, world (560, 420), which nothing moves but
# the mouse, where the scene's view puts it (the view fits 1680 x 945 world
# units above the caption band).
zoom=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { a = w / 1680; b = (h - 80) / 945; print (a < b ? a : b) }')
read -r bx by < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v z="$zoom" \
  'BEGIN { printf "%d %d\n", w / 2 + (560 - 800) * z, h / 2 + (420 - (450 + 40 / z)) * z }')
say "dragging from $bx,$by"
timeout 5 xdotool mousemove --window "$window" "$bx" "$by" || fail "xdotool could not move the mouse"
sleep 0.3
timeout 5 xdotool mousedown 1 || fail "xdotool could not press the button"
for step in 1 2 3 4 5 6; do
  timeout 5 xdotool mousemove --window "$window" "$bx" $((by - 20 * step))
  sleep 0.1
done
wait_log "dragging the mass" 5
take_screenshot
timeout 5 xdotool mouseup 1 || true
"$shot_check" "$out/screen.png" || fail "the screenshot does not show the samples (see $out/screen.png)"

key Escape
expect_exit_after_escape "$app_pid" 15 "the program"
app_pid=
