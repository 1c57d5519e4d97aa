#!/usr/bin/env bash
# Regenerates the media into a temporary folder and compares every file with
# the committed one, byte for byte.
#   tools/check_media.sh path/to/make_media
set -euo pipefail
tool=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$tool" "$out"
status=0
for file in "$out"/*; do
  name=$(basename "$file")
  if ! cmp -s "$file" "media/$name"; then
    echo "media/$name differs from what tools/make_media makes now; rerun: build/tools/make_media media" >&2
    status=1
  fi
done
for file in media/*; do
  [[ -e "$out/$(basename "$file")" ]] || { echo "$file is not made by tools/make_media" >&2; status=1; }
done
exit $status
