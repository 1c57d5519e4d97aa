#!/usr/bin/env bash
# Builds the Debian package libkinetra-dev from a configured and built tree,
# checks what it holds and declares, extracts it into a throw-away root and
# builds and runs tests/consumer against that root with find_package(kinetra).
#   cmake/check_deb_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
((${#debs[@]} == 1)) || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
[[ $(basename "$deb") =~ ^libkinetra-dev_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "file name $(basename "$deb")"
echo "package: $(basename "$deb")"

# What a program that links the static libraries needs must be declared.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libpng-dev zlib1g-dev pkg-config; do
  [[ ", $depends," == *", $dep,"* ]] || fail "Depends lacks $dep: $depends"
done

# Libraries and CMake files go to the multiarch folder of the package's
# architecture, /usr/lib/x86_64-linux-gnu for amd64.
arch=$(dpkg-deb -f "$deb" Architecture)
triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch || true)
[[ -n $triplet ]] || fail "no multiarch triplet for $arch"
lib=/usr/lib/$triplet

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
must=("$lib/libkinetra.a" "$lib/libkinetra_platform.a"
      "$lib/cmake/kinetra/kinetraConfig.cmake" "$lib/cmake/kinetra/kinetraConfigVersion.cmake"
      "$lib/cmake/kinetra/kinetraTargets.cmake"
      /usr/include/kinetra/physics/api.h /usr/include/kinetra/physics/world.h
      /usr/include/kinetra/physics/step/mass_store.h /usr/include/kinetra/platform/hooks.h
      /usr/share/doc/libkinetra-dev/index.md /usr/share/doc/libkinetra-dev/file-formats.md
      /usr/share/doc/libkinetra-dev/examples/hello_world.cpp
      /usr/share/doc/libkinetra-dev/copyright)
for f in "${must[@]}"; do
  grep -qx "$f" "$work/files" && continue
  [[ $f == "$lib"/* ]] && grep -qx "/usr/lib/${f#"$lib"/}" "$work/files" &&
    fail "$f is in /usr/lib, not $lib (a build tree that cached CMAKE_INSTALL_LIBDIR=lib: configure it afresh)"
  fail "missing $f"
done
# The solver's sources and the internals no public header includes stay out,
# and so do the game, its tools and the platform's SDL side.
forbidden='^/usr/lib/[^/]+\.a$|^/usr/lib/cmake/|^/usr/include/.*\.cpp$|/step/(split|helper_thread|contact_log|step_log|turn|relaxation)\.h$|dustrunner|/game/|/tools/|sdl_context\.h$|png_codec\.h$|/usr/bin/'
if grep -E "$forbidden" "$work/files"; then fail "the files above must not be in the package"; fi

dpkg-deb -x "$deb" "$work/root"
# The copyright file is in Debian's machine-readable format, with the licence
# named for every file and its text given in full.
copyright=$work/root/usr/share/doc/libkinetra-dev/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: the first line is not the format's"
grep -qx 'Files: \*' "$copyright" || fail "copyright: no Files: * paragraph"
grep -qx 'Copyright: the kinetra developers' "$copyright" || fail "copyright: no Copyright field"
grep -qx 'License: Expat' "$copyright" || fail "copyright: the licence is not Expat (MIT)"
grep -q '^ Permission is hereby granted, free of charge' "$copyright" || fail "copyright: no licence text"

# Every header of the package finds what it includes of ours in the package.
inc=$work/root/usr/include/kinetra
while IFS= read -r header; do
  while IFS= read -r included; do
    [[ -f "$inc/$included" ]] || fail "${header#"$inc"/} includes $included, which is not in the package"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$header")
done < <(find "$inc" -name '*.h')
# And nothing more of physics/step/ than the public headers reach.
reached=$(grep -rhoE '#include "physics/step/[a-z_]+\.h"' "$inc" | sort -u | wc -l)
shipped=$(find "$inc/physics/step" -name '*.h' | wc -l)
((reached == shipped)) || fail "$shipped step headers shipped, $reached included"

cmake -S "$root/tests/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$work/root/usr" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"
echo "package checked: $(wc -l <"$work/files") entries"
