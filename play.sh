#!/usr/bin/env bash
# Installs what is missing, builds the game, and starts Dustrunner from the
# folder where media/ sits.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# The game needs a display: say so before building anything.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "There is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); start ./play.sh from a desktop session, or under a virtual screen with: xvfb-run -s '-screen 0 1024x768x24' ./play.sh" >&2
  exit 1
fi

# Only the game and what it needs: the tests and benchmarks wait for ./test.sh.
KINETRA_TARGET=dustrunner scripts/setup.sh build

game=build/game/dustrunner
if [[ ! -x $game ]]; then
  echo "The build did not produce the game ($game); see the build output above." >&2
  exit 1
fi
exec "$game"
