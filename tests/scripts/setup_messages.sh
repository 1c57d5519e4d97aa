#!/usr/bin/env bash
# What the set-up says before it can do anything, on a machine where it
# cannot go on. Each case runs with a PATH of only the commands it may use,
# so a script that went further would fail for another reason.
#   - scripts/install-packages.sh for a missing package, as a user who is not
#     root and has no sudo: it names the package and the apt-get line, and
#     stops with status 1 without trying to install;
#   - ./play.sh without a display: it says so and stops with status 1 before
#     building (there is no cmake on its PATH).
#   tests/scripts/setup_messages.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bin=$work/bin
mkdir "$bin"
for tool in bash dirname dpkg-query cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!%s\necho 1000\n' "$(command -v bash)" >"$bin/id"  # not root
chmod +x "$bin/id"

package=kinetra-no-such-package
status=0
PATH=$bin "$root/scripts/install-packages.sh" "$package" </dev/null >"$work/out" 2>"$work/err" || status=$?
((status == 1)) || fail "install-packages.sh ended with $status, not 1: $(cat "$work/err")"
grep -q "missing: $package" "$work/err" || fail "it does not name the package: $(cat "$work/err")"
grep -q "apt-get install --no-install-recommends $package" "$work/err" || fail "it gives no apt-get line"
if grep -q "command not found\|Installing missing" "$work/out" "$work/err"; then fail "it tried to go on: $(cat "$work/err")"; fi
echo "without root: $(head -n1 "$work/err")"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$bin" "$root/play.sh" </dev/null >"$work/out" 2>"$work/err" || status=$?
((status == 1)) || fail "play.sh ended with $status, not 1: $(cat "$work/err")"
grep -q "There is no display" "$work/err" || fail "play.sh does not say why: $(cat "$work/err")"
if grep -qi "command not found" "$work/err"; then fail "play.sh began to build: $(cat "$work/err")"; fi
echo "without a display: said so before building"
