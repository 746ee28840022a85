#!/usr/bin/env bash
# Checks that every C++ source and header of the tree follows .clang-format (nothing is
# changed; `clang-format -i` on the files it names puts them right).
set -euo pipefail
cd "$(dirname "$0")/.."
format="${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format)}"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find src sim tests fuzz bench -name '*.cpp' -o -name '*.h' | sort)
fi
"$format" --dry-run --Werror "${files[@]}"
