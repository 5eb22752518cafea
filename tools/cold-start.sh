#!/usr/bin/env bash
# Measures the game's cold start and peak memory as whole processes, beside the minimal windows.
#
#   tools/cold-start.sh [RUNS]   RUNS runs of each process, in turn (default 15)
#
# Builds the Release game and the minimal window in build-release/ (BARNSLIDE_RELEASE_DIR
# overrides it), then runs `barnslide --frames 1`, `barnslide_minimal_window 1` and
# `barnslide_minimal_window 1 textured` one after the other RUNS times, after one warm-up run
# each: pinned to two cores, with two llvmpipe threads and OpenAL's null backend, on one X
# server (a virtual one when DISPLAY is not set). Prints each one's median wall time and peak
# memory, and the game's ratios to each window, medians of the ratios run by run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-15}"
case "$runs" in
  -h | --help)
    sed -n '2,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
esac
if ! [[ "$runs" =~ ^[0-9]+$ ]] || [ "$runs" -lt 1 ]; then
  echo "tools/cold-start.sh: RUNS must be a whole number above 0, not '$runs' (try --help)" >&2
  exit 2
fi

if [ -z "${DISPLAY:-}" ]; then
  "$root/tools/install-deps.sh"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
"$root/tools/install-deps.sh" >/dev/null

build="${BARNSLIDE_RELEASE_DIR:-$root/build-release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBARNSLIDE_TESTS=OFF >/dev/null
cmake --build "$build" --target barnslide barnslide_minimal_window >/dev/null

export LP_NUM_THREADS=2 ALSOFT_DRIVERS=null
pin=()
[ "$(nproc)" -ge 2 ] && pin=(taskset -c 0,1)
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One run: appends its wall seconds to FILE.wall and its peak resident kilobytes to FILE.peak.
measure() {
  local file="$1"
  shift
  local started ended
  started=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$file.last" "${pin[@]}" "$@" >/dev/null 2>&1
  ended=$(date +%s%N)
  awk -v ns=$((ended - started)) 'BEGIN {printf "%.4f\n", ns / 1e9}' >>"$file.wall"
  awk '{printf "%.2f\n", $1 / 1024}' "$file.last" >>"$file.peak"
}

median() {
  sort -g "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# The ratios of two files' lines, line by line, into a third.
ratios() {
  paste "$1" "$2" | awk '{printf "%.4f\n", $1 / $2}' >"$3"
}

game=("$build/barnslide" --frames 1 --data-dir "$scratch/saves")
empty=("$build/barnslide_minimal_window" 1)
textured=("$build/barnslide_minimal_window" 1 textured)
measure "$scratch/warm-up" "${game[@]}"
measure "$scratch/warm-up" "${empty[@]}"
measure "$scratch/warm-up" "${textured[@]}"
for ((i = 0; i < runs; ++i)); do
  measure "$scratch/game" "${game[@]}"
  measure "$scratch/empty" "${empty[@]}"
  measure "$scratch/textured" "${textured[@]}"
done

for name in game empty textured; do
  printf '%-9s wall %.3f s   peak %.1f MB\n' "$name" "$(median "$scratch/$name.wall")" \
    "$(median "$scratch/$name.peak")"
done
for anchor in empty textured; do
  ratios "$scratch/game.wall" "$scratch/$anchor.wall" "$scratch/wall-$anchor"
  ratios "$scratch/game.peak" "$scratch/$anchor.peak" "$scratch/peak-$anchor"
  printf 'game beside the %-8s window: wall %.2f x   peak %.2f x   (%d runs)\n' "$anchor" \
    "$(median "$scratch/wall-$anchor")" "$(median "$scratch/peak-$anchor")" "$runs"
done
