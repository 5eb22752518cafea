#!/usr/bin/env bash
# Checks that every tracked C++ source (.cpp, .h) is formatted with the repository's
# .clang-format. Lists the files that are not and fails; `clang-format -i FILE` formats one.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
if ! command -v clang-format >/dev/null 2>&1; then
  echo "tools/check-format.sh: clang-format is not installed (tools/install-deps.sh installs it)" >&2
  exit 2
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
else  # an exported tree: the source folders
  mapfile -t sources < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
fi
offenders=()
for file in "${sources[@]}"; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then offenders+=("$file"); fi
done

if [ "${#offenders[@]}" -gt 0 ]; then
  echo "not formatted with clang-format (${#offenders[@]} of ${#sources[@]} files):"
  printf '  %s\n' "${offenders[@]}"
  exit 1
fi
echo "all ${#sources[@]} sources formatted"
