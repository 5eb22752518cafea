#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each one for a bounded time.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]   SECONDS per target (default 60); TARGET: content,
#                                         level_image, marker, preferences, replay, save_file
#                                         (default: all)
#
# Builds in build-fuzz/ (BARNSLIDE_FUZZ_DIR overrides it). Each run starts from the inputs
# the target writes itself (from the code and the content), the inputs of tests/data/fuzz/TARGET/
# (inputs that once failed) and the corpus of earlier runs in build-fuzz/corpus/TARGET. An input
# that crashes, leaks, hangs or runs out of memory is printed, kept in build-fuzz/crashes/ and
# fails the script. BARNSLIDE_JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
case "${1:-}" in
  -h | --help)
    sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
esac
all_targets=(content level_image marker preferences replay save_file)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  if [[ ! " ${all_targets[*]} " =~ " $target " ]]; then
    echo "tools/fuzz.sh: unknown target '$target' (try --help)" >&2
    exit 2
  fi
done

"$root/tools/install-deps.sh"

build_dir="${BARNSLIDE_FUZZ_DIR:-$root/build-fuzz}"
jobs="${BARNSLIDE_JOBS:-$(nproc)}"
cmake_args=(-G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DBARNSLIDE_FUZZ=ON
  -DBARNSLIDE_TESTS=OFF -DBARNSLIDE_BENCH=OFF -DBARNSLIDE_WERROR=ON)
if command -v ccache >/dev/null 2>&1; then
  cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" "${cmake_args[@]}"
cmake --build "$build_dir" -j "$jobs" --target barnslide_fuzz

export LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
mkdir -p "$build_dir/crashes"
for target in "${targets[@]}"; do
  corpus="$build_dir/corpus/$target"
  starts="$build_dir/starts/$target"
  artifacts="$build_dir/artifacts/$target"
  rm -rf "$starts" "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  BARNSLIDE_FUZZ_STARTS="$starts" "$build_dir/fuzz_$target"
  inputs=("$corpus" "$starts")
  [ -d "$root/tests/data/fuzz/$target" ] && inputs+=("$root/tests/data/fuzz/$target")
  log="$build_dir/fuzz_$target.log"
  echo "== fuzz $target: ${seconds} s"
  # The hard limit covers the run's own limit, loading the corpus and a last slow input.
  if timeout --kill-after=10 $((seconds + 120)) "$build_dir/fuzz_$target" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "${inputs[@]}" \
    >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "== fuzz $target: passed, ${runs:-?} runs, corpus $(find "$corpus" -type f | wc -l) files"
  else
    echo "== fuzz $target: FAILED (log: $log)"
    grep -E "ERROR|runtime error|SUMMARY|fuzz property broken|#[0-9]+ 0x" "$log" | head -n 40 || true
    for input in "$artifacts"/*; do
      [ -f "$input" ] || continue
      kept="$build_dir/crashes/${target}-$(basename "$input")"
      cp "$input" "$kept"
      echo "-- input ($(wc -c <"$input") bytes), kept as $kept; base64:"
      base64 -w 0 "$input"
      echo
      od -A x -t x1z -N 512 "$input"
    done
    status=1
  fi
done
exit "$status"
