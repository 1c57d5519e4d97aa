# The part the real-window tests share: their messages, the tools they
# need, and a virtual X server on a free display for the program under test.
# A test sets screen_test (its name in messages), out (its folder) and
# app_log (its program's log, in that folder), then sources this file.

say() { echo "$screen_test: $*"; }
# Ends the test with a message and the last lines of the server's and the
# program's logs.
fail() {
  echo "$screen_test: FAILED: $*" >&2
  local log
  for log in xvfb.log "$app_log"; do
    if [[ -s $out/$log ]]; then
      echo "--- $out/$log" >&2
      tail -n 40 "$out/$log" >&2
    fi
  done
  exit 1
}

# Fails unless every tool of a real-window test is installed.
need_screen_tools() {
  local tool
  for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null ||
      fail "$tool is missing; ./test.sh installs it (packages xvfb, xdotool, x11-apps, netpbm)"
  done
}

xvfb_pid=
# Starts Xvfb with a screen of $1 x $2 and sets DISPLAY to it; its log and
# display number go to folder $3.
start_virtual_screen() {
  local width=$1 height=$2 out=$3
  # The server picks a free display number and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$out/display" \
    >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $out/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start"
    sleep 0.1
  done
  [[ -s $out/display ]] || fail "Xvfb did not report a display within 10 s"
  export DISPLAY=:$(head -n 1 "$out/display")
  # Programs must open their window on this server: without a server SDL
  # would quietly fall back to a driver that shows nothing.
  export SDL_VIDEODRIVER=x11
  # Only launch once the server answers a client.
  for _ in $(seq 100); do
    timeout 5 xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
  done
  timeout 5 xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer within 10 s"
  say "Xvfb on $DISPLAY, ${width}x${height}x24"
}

# Takes a screenshot of the whole screen as $out/screen.png.
take_screenshot() {
  timeout 20 xwd -root -silent >"$out/screen.xwd" || fail "xwd could not take the screenshot"
  timeout 20 xwdtopnm <"$out/screen.xwd" 2>/dev/null | pnmtopng >"$out/screen.png" ||
    fail "could not turn the screenshot into PNG"
  rm -f "$out/screen.xwd"
  say "screenshot: $out/screen.png"
}

# After Escape: waits up to $2 seconds for process $1, a child of the test,
# to end, and fails unless it ends with status 0; $3 names it in messages.
expect_exit_after_escape() {
  local pid=$1 seconds=$2 what=$3 status=0
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then fail "$what did not exit within $seconds s of Escape"; fi
  wait "$pid" || status=$?
  [[ $status == 0 ]] || fail "$what exited with status $status after Escape"
  say "$what exited with status 0 after Escape"
}

# Ends the server, if it runs; for the test's exit trap.
stop_virtual_screen() {
  if [[ -n $xvfb_pid ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
