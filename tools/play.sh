#!/usr/bin/env bash
# Sets up, builds and starts Barnslide. Any options are passed to the game (see README.md),
# for example: tools/play.sh --scene Menu
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BARNSLIDE_BUILD_DIR:-$root/build}"

"$root/tools/install-deps.sh"

cmake_args=(-G Ninja)
if command -v ccache >/dev/null 2>&1; then
  cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" "${cmake_args[@]}"
cmake --build "$build_dir" -j "${BARNSLIDE_JOBS:-$(nproc)}" --target barnslide
exec "$build_dir/barnslide" "$@"
