#!/usr/bin/env bash
# Builds the Debian packages libkinetra-dev and libkinetra-sdl-dev from a
# configured and built tree, checks what they hold and declare, extracts them
# into a throw-away root and builds and runs tests/consumer against that root
# with find_package(kinetra): the physics program with the physics package
# alone, then both programs with both packages.
#   cmake/check_deb_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
((${#debs[@]} == 2)) || fail "expected two .deb files, found: ${debs[*]}"
deb=$(ls "$work"/out/libkinetra-dev_*.deb 2>/dev/null) || fail "no libkinetra-dev package among ${debs[*]}"
sdl_deb=$(ls "$work"/out/libkinetra-sdl-dev_*.deb 2>/dev/null) || fail "no libkinetra-sdl-dev package among ${debs[*]}"
for d in "$deb" "$sdl_deb"; do
  [[ $(basename "$d") =~ ^libkinetra(-sdl)?-dev_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "file name $(basename "$d")"
  echo "package: $(basename "$d")"
done

# What a program that links the static libraries needs must be declared;
# the physics package needs nothing of SDL, SDL_ttf or fontconfig.
has() { [[ ", $1," == *", $2,"* || ", $1," == *", $2 ("* ]]; }
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libpng-dev zlib1g-dev; do has "$depends" "$dep" || fail "libkinetra-dev Depends lacks $dep: $depends"; done
if grep -iE 'sdl|ttf|fontconfig|pkg-config' <<<"$depends"; then fail "libkinetra-dev depends on the above"; fi
sdl_depends=$(dpkg-deb -f "$sdl_deb" Depends)
for dep in libkinetra-dev libsdl2-dev libsdl2-ttf-dev libfontconfig-dev pkg-config; do
  has "$sdl_depends" "$dep" || fail "libkinetra-sdl-dev Depends lacks $dep: $sdl_depends"
done

# Libraries and CMake files go to the multiarch folder of the package's
# architecture, /usr/lib/x86_64-linux-gnu for amd64.
arch=$(dpkg-deb -f "$deb" Architecture)
triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch || true)
[[ -n $triplet ]] || fail "no multiarch triplet for $arch"
lib=/usr/lib/$triplet

listing() { dpkg-deb -c "$1" | awk '{print $NF}' | sed 's|^\./|/|'; }
listing "$deb" >"$work/files"
listing "$sdl_deb" >"$work/sdl_files"
check_holds() {  # LISTING FILE...
  local list=$1 f
  shift
  for f in "$@"; do
    grep -qx "$f" "$list" && continue
    [[ $f == "$lib"/* ]] && grep -qx "/usr/lib/${f#"$lib"/}" "$list" &&
      fail "$f is in /usr/lib, not $lib (a build tree that cached CMAKE_INSTALL_LIBDIR=lib: configure it afresh)"
    fail "missing $f"
  done
}
check_holds "$work/files" "$lib/libkinetra.a" \
  "$lib/cmake/kinetra/kinetraConfig.cmake" "$lib/cmake/kinetra/kinetraConfigVersion.cmake" \
  "$lib/cmake/kinetra/kinetraTargets.cmake" \
  /usr/include/kinetra/physics/api.h /usr/include/kinetra/physics/world.h /usr/include/kinetra/physics/version.h \
  /usr/include/kinetra/physics/step/mass_store.h /usr/include/kinetra/platform/hooks.h \
  /usr/include/kinetra/platform/display.h \
  /usr/share/doc/libkinetra-dev/index.md /usr/share/doc/libkinetra-dev/file-formats.md \
  /usr/share/doc/libkinetra-dev/examples/hello_world.cpp \
  /usr/share/doc/libkinetra-dev/copyright /usr/share/doc/libkinetra-dev/LICENSE /usr/share/doc/libkinetra-dev/CHANGELOG.md
check_holds "$work/sdl_files" "$lib/libkinetra_sdl.a" "$lib/cmake/kinetra/kinetraSdlTargets.cmake" \
  /usr/include/kinetra/platform/window.h /usr/include/kinetra/platform/text.h \
  /usr/share/doc/libkinetra-sdl-dev/copyright
# The solver's sources and the internals no public header includes stay out,
# and so do the game, its tools and the platform's internals; the SDL side
# is in its own package only.
forbidden='^/usr/lib/[^/]+\.a$|^/usr/lib/cmake/|^/usr/include/.*\.cpp$|/step/(split|helper_thread|contact_log|step_log|turn|relaxation)\.h$|dustrunner|/game/|/tools/|sdl_context\.h$|sdl_access\.h$|screen\.h$|png_codec\.h$|/usr/bin/'
if grep -E "$forbidden" "$work/files" "$work/sdl_files"; then fail "the files above must not be in the packages"; fi
if grep -E 'kinetra_sdl|kinetraSdl|window\.h$|text\.h$' "$work/files"; then fail "libkinetra-dev holds kinetra_sdl's files above"; fi
if grep -E '\.a$|/physics/' "$work/sdl_files" | grep -v libkinetra_sdl.a; then fail "libkinetra-sdl-dev holds kinetra's files above"; fi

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

# The physics package alone: the physics program builds and runs.
cmake -S "$root/tests/consumer" -B "$work/alone" -G Ninja -DCMAKE_PREFIX_PATH="$work/root/usr" \
  -DKINETRA_CONSUMER_SDL=OFF >/dev/null
cmake --build "$work/alone" >/dev/null
"$work/alone/consumer"
# Both packages: both programs.
dpkg-deb -x "$sdl_deb" "$work/root"
cmake -S "$root/tests/consumer" -B "$work/both" -G Ninja -DCMAKE_PREFIX_PATH="$work/root/usr" >/dev/null
cmake --build "$work/both" >/dev/null
"$work/both/consumer"
"$work/both/consumer_sdl"
echo "packages checked: $(wc -l <"$work/files") and $(wc -l <"$work/sdl_files") entries"
