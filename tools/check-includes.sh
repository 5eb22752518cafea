#!/usr/bin/env bash
# Checks that the source folders include only downwards.
#
#   tools/check-includes.sh           every upward include, one line each; fails if there is any
#   tools/check-includes.sh --sizes   also every source file over 800 lines whose first lines do
#                                     not give a reason (a line containing "Long file:")
#
# The engine's folders, low to high (folders of one rank do not include each other):
#   core < input, serialization < scene < reflect < runtime < content, storage, device, ads,
#   analytics < physics, animation, audio < render < ui < runner, window < src/platform/*.{h,cpp}
# Above the whole engine the game's folders (which may include each other), then src/app and
# src/main.cpp. A new engine folder must be given its rank here before it may be included.
# The renderer's GL backend and batching (render/gl, render/batching) see only frame values:
# they and the value headers they read include nothing of the engine but core, those headers
# and the mesh and texture assets.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check_sizes=0
for arg in "$@"; do
  case "$arg" in
    --sizes) check_sizes=1 ;;
    -h | --help)
      sed -n '2,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "tools/check-includes.sh: unknown option '$arg' (try --help)" >&2
      exit 2
      ;;
  esac
done

cd "$root/src"
mapfile -t sources < <(find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | LC_ALL=C sort)
status=0

if ! awk '
  BEGIN {
    split("core:0 input:1 serialization:1 scene:2 reflect:3 runtime:4 content:5 storage:5 " \
          "device:5 ads:5 analytics:5 physics:6 animation:6 audio:6 render:7 ui:8 runner:9 window:9", entries, " ")
    for (i in entries) {
      split(entries[i], pair, ":")
      engineRank[pair[1]] = pair[2]
    }
    rootRank = 10
    split("game player level mechanics persistence shop ui audio ads", folders, " ")
    for (i in folders) gameFolder[folders[i]] = 1
    gameRank = 11
    appRank = 12
    bad = 0
    split("FrameScene.h OverlayQuad.h RenderOutput.h RenderSettings.h Matrix4.h BoxBounds.h", values, " ")
    for (i in values) valueHeader["platform/render/" values[i]] = 1
    # The assets frame values point to.
    assetHeader["platform/render/Mesh.h"] = 1
    assetHeader["platform/render/Texture.h"] = 1
  }

  # Whether a file is held to seeing frame values only.
  function seesValuesOnly(path) {
    return path ~ /^platform\/render\/(gl|batching)\// || path in valueHeader
  }

  # Sets layerName and layerRank for a path below src/ (rank -1: no known layer).
  function classify(path,    parts, n) {
    n = split(path, parts, "/")
    layerRank = -1
    layerName = path
    if (parts[1] == "platform") {
      if (n == 2) {
        layerName = "platform"
        layerRank = rootRank
      } else if (parts[2] in engineRank) {
        layerName = "platform/" parts[2]
        layerRank = engineRank[parts[2]]
      } else {
        layerName = "platform/" parts[2]
      }
    } else if (n == 1 && path ~ /^game_registration\./) {
      layerName = "game"
      layerRank = gameRank
    } else if (n > 1 && parts[1] in gameFolder) {
      layerName = "game"
      layerRank = gameRank
    } else if (parts[1] == "app" || path == "main.cpp") {
      layerName = "app"
      layerRank = appRank
    }
  }

  # An include written relative to the including file, made relative to src/.
  function resolve(file, included,    dir, parts, n, i, out, m) {
    dir = file
    sub(/[^\/]*$/, "", dir)
    n = split(dir included, parts, "/")
    m = 0
    for (i = 1; i <= n; ++i) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == ".." && m > 0) { --m; continue }
      out[++m] = parts[i]
    }
    path = ""
    for (i = 1; i <= m; ++i) path = path (i > 1 ? "/" : "") out[i]
    return path
  }

  FNR == 1 {
    classify(FILENAME)
    fileName = layerName
    fileRank = layerRank
    if (fileRank < 0) {
      printf "%s: is in no layer (give its folder a rank in tools/check-includes.sh)\n", "src/" FILENAME
      bad = 1
    }
  }

  /^[ \t]*#[ \t]*include[ \t]*"/ {
    included = $0
    sub(/^[^"]*"/, "", included)
    sub(/".*$/, "", included)
    target = included
    first = included
    sub(/\/.*$/, "", first)
    if (!(first == "platform" || first == "app" || first in gameFolder || included ~ /^game_registration\./))
      target = resolve(FILENAME, included)
    if (seesValuesOnly(FILENAME) && target ~ /^platform\// && target !~ /^platform\/core\// &&
        !(seesValuesOnly(target) && target ~ /\.h$/) && !(target in assetHeader)) {
      printf "src/%s:%d: includes %s (the GL backend and batching see frame values only)\n", FILENAME, FNR, included
      bad = 1
    }
    classify(target)
    if (layerRank < 0 || fileRank < 0) {
      if (layerRank < 0)
        printf "src/%s:%d: includes %s (layer %s -> unknown layer %s)\n", FILENAME, FNR, included, fileName, layerName
      if (layerRank < 0) bad = 1
      next
    }
    if (layerName == fileName) next
    if (layerRank > fileRank || (layerRank == fileRank && layerRank < gameRank)) {
      printf "src/%s:%d: includes %s (layer %s -> layer %s)\n", FILENAME, FNR, included, fileName, layerName
      bad = 1
    }
  }

  END { exit bad }
' "${sources[@]}"; then
  status=1
fi

if [ "$check_sizes" -eq 1 ]; then
  cd "$root"
  while IFS= read -r file; do
    lines=$(wc -l <"$file")
    if [ "$lines" -gt 800 ] && ! head -n 10 "$file" | grep -q "Long file:"; then
      echo "$file: $lines lines, and its first lines give no reason (\"Long file: ...\")"
      status=1
    fi
  done < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
fi

exit "$status"
