#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with
# the .clang-format at the root, and names those files; `clang-format -i FILE` fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian 12's clang-format is version 14; another version may break lines differently.
formatter=$(command -v clang-format-14 || command -v clang-format) ||
  { echo "clang-format is not installed (scripts/setup installs it)" >&2; exit 2; }
bad=$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -P "$(nproc)" -I{} sh -c '"$0" --style=file --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' \
    "$formatter" {} | sort)
if [ -n "$bad" ]; then
  printf 'not formatted (clang-format -i fixes them):\n%s\n' "$bad" >&2
  exit 1
fi
echo "format: every tracked C++ file is formatted"
