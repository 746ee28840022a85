#!/usr/bin/env bash
# Configures and builds into build/: everything (the utility, the command-line tool, the
# simulator and the tests), or only the targets given ("./scripts/build.sh qz4t").
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
if [ $# -gt 0 ]; then
    cmake --build build --target "$@"
else
    cmake --build build
fi
