#!/usr/bin/env bash
# The programs that write files say so when a file could not be written,
# and end with status 1:
#   - make_media, when a body file cannot be put in place (a folder stands
#     where it goes);
#   - the display-free runner, when its trace hits a full disk (/dev/full)
#     and when a screenshot has no folder to go to.
#   tests/scripts/failed_saves.sh MAKE_MEDIA RUNNER
set -euo pipefail
make_media=$1
runner=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# expect NAME MESSAGE COMMAND...: the command ends with 1 and says MESSAGE.
expect() {
  local name=$1 message=$2 status=0
  shift 2
  "$@" >"$work/out" 2>"$work/err" || status=$?
  ((status == 1)) || fail "$name: ended with $status, not 1: $(cat "$work/err")"
  grep -qF "$message" "$work/err" || fail "$name: does not say '$message': $(cat "$work/err")"
  echo "$name: $(head -n1 "$work/err")"
}

mkdir -p "$work/media/wheel2.knb"
expect "make_media" "could not write $work/media/wheel2.knb" "$make_media" "$work/media"
expect "runner trace" "Cannot write the trace /dev/full" "$runner" --frames 30 --trace /dev/full
expect "runner screenshot" "Cannot write the screenshot $work/none/frame000010.png" \
  "$runner" --frames 30 --shots "$work/none" --every 10
