#!/usr/bin/env bash
# Builds the browser version of Barnslide into build-web/: index.html, barnslide.js,
# barnslide.wasm and barnslide.data (the packed content, the font included).
#
#   tools/web.sh            build (installs Emscripten and the rest through tools/install-deps.sh --web)
#   tools/web.sh --serve    build, then serve build-web/ on http://127.0.0.1:8080/ (PORT overrides)
#   tools/web.sh --test     build, then play level 1A in headless Chromium (tests/web/)
#
# The libraries the game links (SDL2, Box2D, fmt, CLI11, nlohmann-json, stb) are built for the
# browser from their Debian source packages into build-web-deps/ (BARNSLIDE_WEB_DEPS overrides),
# once: a second run finds them there. Emscripten's own ports would download from the internet.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
action=build
for arg in "$@"; do
  case "$arg" in
    --serve) action=serve ;;
    --test) action=test ;;
    -h | --help)
      sed -n '2,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "tools/web.sh: unknown option '$arg' (try --help)" >&2
      exit 2
      ;;
  esac
done

"$root/tools/install-deps.sh" --web

jobs="${BARNSLIDE_JOBS:-$(nproc)}"
deps="${BARNSLIDE_WEB_DEPS:-$root/build-web-deps}"
out="$root/build-web"
prefix="$deps/prefix"
mkdir -p "$deps/src" "$deps/build" "$prefix"

# Emscripten's prebuilt system libraries are read-only; it builds the ones it lacks into a
# cache of our own (an empty EM_FROZEN_CACHE: any value at all counts as frozen).
export EM_CACHE="$deps/emcache"
export EM_FROZEN_CACHE=
if [ ! -d "$EM_CACHE" ]; then cp -r /usr/share/emscripten/cache "$EM_CACHE"; fi
# Emscripten's JavaScript optimiser needs acorn, which Debian ships for Node.
export NODE_PATH=/usr/share/nodejs
# Only our own prefix: the host's pkg-config files name desktop libraries.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=

# Node 20 refuses emcmake's default emulator flag and needs fetch off to load a .wasm.
emulator="/usr/bin/node;--no-experimental-fetch"

# Unpacks a Debian source package once; prints its folder.
unpack() {
  local package="$1"
  local found
  found=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -n 1)
  if [ -z "$found" ]; then
    (cd "$deps/src" && apt-get source -q "$package" >&2)
    found=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -n 1)
  fi
  [ -n "$found" ] || {
    echo "tools/web.sh: the source of $package did not unpack" >&2
    exit 1
  }
  echo "$found"
}

# Builds and installs one CMake library into the prefix unless its stamp says it is there.
cmake_library() {
  local package="$1" folder="$2"
  shift 2
  local stamp="$prefix/.built-$package"
  [ -f "$stamp" ] && return 0
  local source
  source=$(unpack "$package" "$folder")
  echo "== building $package for the browser"
  emcmake cmake -S "$source" -B "$deps/build/$package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "$@" >"$deps/build/$package.log" ||
    {
      tail -n 40 "$deps/build/$package.log" >&2
      exit 1
    }
  cmake --build "$deps/build/$package" -j "$jobs" >>"$deps/build/$package.log"
  cmake --install "$deps/build/$package" >>"$deps/build/$package.log"
  touch "$stamp"
}

cmake_library libsdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
cmake_library box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBUILD_SHARED_LIBS=OFF
cmake_library fmtlib fmtlib -DFMT_DOC=OFF -DFMT_TEST=OFF
cmake_library cli11 cli11 -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF
cmake_library nlohmann-json3 nlohmann-json3 -DJSON_BuildTests=OFF

if [ ! -f "$prefix/.built-libstb" ]; then
  source=$(unpack libstb libstb)
  echo "== building libstb for the browser"
  # One of stb's files lacks <string.h>, which emcc treats as an error by default.
  (cd "$source" && emmake make -j "$jobs" libstb.a stb.pc MULTIARCH=wasm32 PREFIX="$prefix" LIBDIR=lib \
    CFLAGS="-O2 -Wno-error=implicit-function-declaration" &&
    emmake make install-static install-header MULTIARCH=wasm32 PREFIX="$prefix" LIBDIR=lib) \
    >"$deps/build/libstb.log" 2>&1 || {
    tail -n 40 "$deps/build/libstb.log" >&2
    exit 1
  }
  touch "$prefix/.built-libstb"
fi

echo "== building the game for the browser"
emcmake cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBARNSLIDE_TESTS=OFF -DBARNSLIDE_BENCH=OFF -DBARNSLIDE_WERROR="${CI:-false}" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" >/dev/null
cmake --build "$out/cmake" -j "$jobs" --target barnslide_web
echo "== the browser build is in $out ($(du -sh "$out"/barnslide.wasm | cut -f1) of wasm)"

case "$action" in
  serve)
    port="${PORT:-8080}"
    echo "== serving $out on http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
    ;;
  test)
    exec "$root/tests/web/run.sh" "$out"
    ;;
esac
