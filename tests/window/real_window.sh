#!/usr/bin/env bash
# Plays the real game in a real window: a virtual X server, the game started
# as ./play.sh starts it (from the repository root), '3' at the mode menu,
# a couple of seconds of play, 'R', a screenshot that must show the level,
# a drive to the right and Backspace held (a second screenshot, of the game
# running back with its REWIND caption), then Escape, after which the game
# must exit with status 0.
#   tests/window/real_window.sh GAME SCREEN_CHECK OUT_DIR
# OUT_DIR keeps the screenshots (screen.png, rewind.png) and the logs of the
# server and the game.
set -euo pipefail
game=$1
screen_check=$2
out=$3
screen_w=1280
screen_h=1024

screen_test="real window"
app_log=game.log
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/virtual_screen.sh"
need_screen_tools
[[ -x $game ]] || fail "no game at $game"
[[ -d media ]] || fail "run from the repository root, where media/ is (now in $PWD)"

mkdir -p "$out"
rm -f "$out"/screen.png "$out"/rewind.png "$out"/screen.xwd "$out"/display "$out"/*.log

game_pid=
cleanup() {
  if [[ -n $game_pid ]] && kill -0 "$game_pid" 2>/dev/null; then kill -9 "$game_pid" 2>/dev/null || true; fi
  stop_virtual_screen
}
trap cleanup EXIT

start_virtual_screen "$screen_w" "$screen_h" "$out"

# Dustrunner's windows, visible ones only: "id width height" per line.
windows() {
  local id
  for id in $(timeout 5 xdotool search --onlyvisible --name '^Dustrunner$' 2>/dev/null); do
    eval "$(timeout 5 xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    echo "$id $WIDTH $HEIGHT"
  done
}
# Waits up to $1 seconds for a window of size $2 x $3 and sets `found` to
# its id; fails when the game ends meanwhile.
found=
wait_window() {
  local id w h
  found=
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      local status=0
      wait "$game_pid" || status=$?
      game_pid=
      fail "the game ended early with status $status"
    fi
    while read -r id w h; do
      if [[ $w == "$2" && $h == "$3" ]]; then
        found=$id
        return 0
      fi
    done < <(windows)
    sleep 0.1
  done
  return 1
}
# Gives the window the keyboard (there is no window manager to do it).
focus() {
  timeout 5 xdotool windowfocus "$1" >/dev/null 2>&1 || true
  timeout 5 xdotool mousemove --window "$1" 10 10 >/dev/null 2>&1 || true
}
key() { timeout 5 xdotool key "$1" || fail "xdotool could not send $1"; }

SDL_AUDIODRIVER=dummy "$game" >"$out/game.log" 2>&1 &
game_pid=$!
say "game started (pid $game_pid) from $PWD"

wait_window 30 400 75 || fail "no 400x75 mode menu within 30 s; windows: $(windows | tr '\n' ' ')"
menu=$found
say "mode menu is window $menu"
# Answer '3' (OpenGL 1024x768); again if the first key came too early.
full=
for attempt in 1 2 3; do
  focus "$menu"
  key 3
  if wait_window 20 "$screen_w" "$screen_h"; then
    full=$found
    break
  fi
  say "no full-screen window after '3' (attempt $attempt)"
done
[[ -n $full ]] || fail "no ${screen_w}x${screen_h} game window after '3'; windows: $(windows | tr '\n' ' ')"
say "game window $full covers the screen"
focus "$full"

sleep 2
kill -0 "$game_pid" 2>/dev/null || fail "the game ended while playing"
key r
sleep 1

take_screenshot
"$screen_check" "$out/screen.png" || fail "the screenshot does not show the level (see $out/screen.png)"
mv "$out/screen.png" "$out/level.png"

timeout 5 xdotool keydown Right || fail "xdotool could not hold Right"
sleep 2
timeout 5 xdotool keyup Right || fail "xdotool could not let go of Right"
timeout 5 xdotool keydown BackSpace || fail "xdotool could not hold BackSpace"
sleep 1
take_screenshot
timeout 5 xdotool keyup BackSpace || fail "xdotool could not let go of BackSpace"
mv "$out/screen.png" "$out/rewind.png"
mv "$out/level.png" "$out/screen.png"
"$screen_check" "$out/rewind.png" || fail "the screenshot while rewinding does not show the level (see $out/rewind.png)"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended while rewinding"

key Escape
expect_exit_after_escape "$game_pid" 15 "the game"
game_pid=
