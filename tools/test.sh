#!/usr/bin/env bash
# Sets up, builds and runs every test of Barnslide.
#
#   tools/test.sh              plain build in build/, every test
#   tools/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/, every test
#   tools/test.sh --tsan       ThreadSanitizer build in build-tsan/, only the tests labelled "threaded"
#
# BARNSLIDE_BUILD_DIR overrides the build folder; BARNSLIDE_JOBS the number of parallel jobs
# (default: every core). Compiler warnings are errors with --sanitize, --tsan and when CI=true.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=plain
for arg in "$@"; do
  case "$arg" in
    --sanitize) mode=asan ;;
    --tsan) mode=tsan ;;
    -h | --help)
      sed -n '2,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "tools/test.sh: unknown option '$arg' (try --help)" >&2
      exit 2
      ;;
  esac
done

"$root/tools/install-deps.sh"

jobs="${BARNSLIDE_JOBS:-$(nproc)}"
cmake_args=(-G Ninja)
werror=OFF
build_args=()
ctest_args=(--output-on-failure -j"$jobs")
case "$mode" in
  plain)
    build_dir="${BARNSLIDE_BUILD_DIR:-$root/build}"
    ;;
  asan)
    build_dir="${BARNSLIDE_BUILD_DIR:-$root/build-asan}"
    cmake_args+=(-DBARNSLIDE_SANITIZE=ON -DBARNSLIDE_BENCH=OFF)
    werror=ON
    export LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    # GCC 12's leak checker misreads the size of a dynamically loaded library's thread-local
    # block (Mesa's driver) now and then, scans a wild range and dies; without following
    # __tls_get_addr it skips those blocks, which hold no pointers of ours.
    export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    ;;
  tsan)
    build_dir="${BARNSLIDE_BUILD_DIR:-$root/build-tsan}"
    cmake_args+=(-DBARNSLIDE_TSAN=ON -DBARNSLIDE_BENCH=OFF)
    werror=ON
    # Only the threaded code runs under ThreadSanitizer; finding no such test is not a failure.
    ctest_args+=(-L threaded --no-tests=ignore)
    build_args+=(--target barnslide_tests)
    ;;
esac
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake_args+=(-DBARNSLIDE_WERROR="$werror")

if command -v ccache >/dev/null 2>&1; then
  cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Tests need no display and no sound card: SDL and OpenAL fall back to their headless drivers
# (the tests that open a real window start an X server of their own when there is none).
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

cmake -S "$root" -B "$build_dir" "${cmake_args[@]}"
cmake --build "$build_dir" -j "$jobs" "${build_args[@]}"
cd "$build_dir"
ctest "${ctest_args[@]}"
