#!/usr/bin/env bash
# Serves a browser build on 127.0.0.1 and plays it in headless Chromium (play.mjs).
#
#   tests/web/run.sh [BUILD_FOLDER]     (default: build-web/)
#
# Installs the test's Node packages (playwright-core drives Debian's chromium; pngjs reads the
# screenshots) from package-lock.json the first time. Screenshots and the page's console go to
# BUILD_FOLDER/test-output/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build-web}" && pwd)"
[ -f "$build/index.html" ] && [ -f "$build/barnslide.wasm" ] || {
  echo "tests/web/run.sh: no browser build in $build (tools/web.sh makes one)" >&2
  exit 2
}

if [ ! -d "$here/node_modules/playwright-core" ] || [ ! -d "$here/node_modules/pngjs" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi

# A free port on the loopback interface only.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build" >"$build/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.1
done

cd "$here"
node play.mjs "http://127.0.0.1:$port/index.html" "$build/test-output"
