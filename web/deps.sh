#!/usr/bin/env bash
# Builds SDL2 and Bullet for the browser from Debian's own source packages and
# prints the folder they are installed in. Each library is kept under the user's cache folder,
# keyed by its source package version and by the emscripten version, so that every checkout on
# this machine reuses it; emscripten's own ports would come from the internet.
#
#   web/deps.sh            build what is missing, print the prefix
#   web/deps.sh --check    print the prefix when every library is there, else fail quietly
set -euo pipefail

check_only=0
[ "${1:-}" = "--check" ] && check_only=1

emver=$(emcc -dumpversion 2>/dev/null || true)
[ -n "$emver" ] || { echo "web/deps: emcc not found (scripts/setup-web installs it)" >&2; exit 1; }
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/volley-run/web-deps/emscripten-$emver
jobs=${VR_WEB_JOBS:-$(nproc)}

source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

declare -A version
for pkg in libsdl2 bullet; do
  version[$pkg]=$(source_version "$pkg")
  if [ -z "${version[$pkg]}" ]; then
    [ $check_only -eq 1 ] && exit 1
    echo "web/deps: no source package $pkg (scripts/setup-web enables Debian's source archives)" >&2
    exit 1
  fi
done

# One prefix for the set, so that the game's build sees one include and one lib folder. The
# flavour names how they are built (below): a changed recipe is a new prefix, and a checkout with
# the old recipe keeps its own.
flavour=small4
key="sdl2-${version[libsdl2]}_bullet-${version[bullet]}_$flavour"
prefix=$cache_root/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
[ $check_only -eq 1 ] && exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/vr-web-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"

fetch() {
  (cd "$work" && apt-get source -qq "$1=${version[$1]}" >/dev/null 2>&1) ||
    { echo "web/deps: apt-get source $1 failed" >&2; exit 1; }
  find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1
}

# Built for size: the page downloads every byte. Optimisation levels leave the float results
# alone (no fast maths), so the browser's runs still match the desktop's.
small="-Oz -DNDEBUG"

# SDL and Bullet are compiled for the game's link-time optimisation (-flto, as the game is), which
# drops and merges more of them against the game's own calls.
#
# The game needs SDL's window, events, audio, game controllers, timers, folders and URLs: the 2-D
# renderer, haptics, sensors, HID drivers, power, locales and the dummy drivers are left out, and
# text conversion is SDL's own (libc's iconv brings its CJK tables, over 100 KB compressed).
echo "web/deps: building SDL2 ${version[libsdl2]} for the browser" >&2
sdl_src=$(fetch libsdl2)
# Its resampler's filter tables are made at first use, not shipped (web/resampler-filter.py).
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} \
  python3 "$(dirname "$0")/resampler-filter.py" "$sdl_src" >&2
emcmake cmake -S "$sdl_src" -B "$work/sdl-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="$small -flto" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_SYSTEM_ICONV=OFF -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF \
  -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_DISKAUDIO=OFF \
  -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF >"$work/sdl.log" 2>&1 ||
  { tail -30 "$work/sdl.log" >&2; exit 1; }
cmake --build "$work/sdl-build" -j "$jobs" >>"$work/sdl.log" 2>&1 &&
  cmake --install "$work/sdl-build" >>"$work/sdl.log" 2>&1 ||
  { tail -30 "$work/sdl.log" >&2; exit 1; }

# The game uses collision, dynamics and the maths; the source ships one unity file for each.
# (WebAssembly has no fused multiply-add, so with link-time optimisation the results stay those
# of the desktop.)
echo "web/deps: building Bullet ${version[bullet]} (collision, dynamics, maths)" >&2
bullet_src=$(fetch bullet)
mkdir -p "$work/bullet-build" "$prefix/include/bullet"
for unit in LinearMath:btLinearMathAll BulletCollision:btBulletCollisionAll \
  BulletDynamics:btBulletDynamicsAll; do
  lib=${unit%%:*}
  file=${unit#*:}
  em++ $small -flto -w -I"$bullet_src/src" -c "$bullet_src/src/$file.cpp" \
    -o "$work/bullet-build/$lib.o" &
done
wait
for lib in LinearMath BulletCollision BulletDynamics; do
  [ -f "$work/bullet-build/$lib.o" ] || { echo "web/deps: Bullet $lib did not build" >&2; exit 1; }
  emar rcs "$prefix/lib/lib$lib.a" "$work/bullet-build/$lib.o"
done
(cd "$bullet_src/src" && find LinearMath BulletCollision BulletDynamics btBulletCollisionCommon.h \
  btBulletDynamicsCommon.h -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)

touch "$prefix/.complete"
echo "$prefix"
