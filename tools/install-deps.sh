#!/usr/bin/env bash
# Installs every Debian 12 package the build, the game and the tests need.
# The README's commands and CI both call this one script, so the list lives here only.
#
#   tools/install-deps.sh         what the desktop build and its tests need
#   tools/install-deps.sh --web   also what the browser build needs (tools/web.sh): Emscripten,
#                                 the tools that unpack Debian source packages, and Chromium for
#                                 the browser test; adds a deb-src entry for bookworm when apt has none
set -euo pipefail

web=false
for arg in "$@"; do
  case "$arg" in
    --web) web=true ;;
    *)
      echo "tools/install-deps.sh: unknown option '$arg'" >&2
      exit 2
      ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config clang-format clang-14 libclang-rt-14-dev
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri
  libbox2d-dev libopenal-dev libstb-dev
  nlohmann-json3-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb time
  fonts-dejavu-core fonts-comic-neue
)
if $web; then
  # Node itself (with npm) is part of the machine; Debian's acorn is what Emscripten's optimiser loads.
  packages+=(emscripten dpkg-dev node-acorn chromium python3)
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The browser build compiles its libraries from Debian's source packages.
source_list=/etc/apt/sources.list.d/barnslide-src.sources
if $web && ! grep -rqs "^Types:.*deb-src\|^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    "${sudo_cmd[@]}" tee "$source_list" >/dev/null
  "${sudo_cmd[@]}" apt-get update
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All build dependencies are installed."
  exit 0
fi

"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
