#!/usr/bin/env bash
# Fails when a C or C++ source of the tree is not laid out as clang-format lays
# it out with the tree's .clang-format, and lists the files that differ.
# Usage: scripts/check-format.sh [--fix]   (--fix rewrites them in place)
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.c' -o -name '*.cc' \
    -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print | sed 's|^\./||' | sort)
fi
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" clang-format -i
  exit 0
fi
# One line per file that differs; a short line is written whole, so the parallel
# checks do not mix their output.
differ=$(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" sh -c \
  'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' check | sort)
if [ -n "$differ" ]; then
  echo "These files are not laid out as .clang-format says (scripts/check-format.sh --fix lays them out):"
  printf '  %s\n' $differ
  exit 1
fi
echo "Layout: ${#files[@]} files as .clang-format says."
