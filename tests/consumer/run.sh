#!/usr/bin/env bash
# Installs the built library into temporary prefixes, then configures,
# builds and runs programs against it with find_package(kinetra):
#   - everything installed: a program of the physics alone and one with
#     kinetra_sdl; the first must hold no SDL, SDL_ttf or fontconfig code,
#     load no such library and be compiled and linked without their flags;
#   - the physics alone installed (component dev, the package libkinetra-dev):
#     the physics program still configures, builds and runs.
#   tests/consumer/run.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
sdl_pattern='SDL|TTF_|fontconfig|Fc[A-Z]'

cmake --install "$build" --prefix "$work/all" >/dev/null
cmake -S "$here" -B "$work/both" -G Ninja -DCMAKE_PREFIX_PATH="$work/all" >/dev/null
cmake --build "$work/both" >/dev/null
"$work/both/consumer"
"$work/both/consumer_sdl"

# The physics program: its code, its libraries, its compile and link lines.
if nm -C "$work/both/consumer" | grep -E " [TtUuWw] .*($sdl_pattern)"; then
  fail "the physics program holds or needs the symbols above"
fi
if ldd "$work/both/consumer" | grep -iE 'sdl|ttf|fontconfig|freetype'; then
  fail "the physics program loads the libraries above"
fi
commands=$(ninja -C "$work/both" -t commands consumer)
if grep -iE 'sdl|ttf|fontconfig' <<<"$commands"; then fail "the physics program is built with the flags above"; fi
# Read whole before grep looks: under pipefail, grep -q leaving early fails
# the writer with SIGPIPE, and the pipe with it.
sdl_symbols=$(nm -C "$work/both/consumer_sdl")
sdl_libraries=$(ldd "$work/both/consumer_sdl")
grep -q ' U SDL_\| T SDL_' <<<"$sdl_symbols" || grep -q SDL2 <<<"$sdl_libraries" ||
  fail "the program with kinetra_sdl has no SDL in it: the check above would prove nothing"

cmake --install "$build" --prefix "$work/physics" --component dev >/dev/null
[[ ! -e "$work/physics/include/kinetra/platform/window.h" ]] || fail "the component dev holds kinetra_sdl's headers"
cmake -S "$here" -B "$work/alone" -G Ninja -DCMAKE_PREFIX_PATH="$work/physics" -DKINETRA_CONSUMER_SDL=OFF >/dev/null
cmake --build "$work/alone" >/dev/null
"$work/alone/consumer"
echo "the physics alone builds without SDL; both libraries build together"
