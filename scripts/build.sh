#!/usr/bin/env bash
# Configures and builds the utility, the simulator and the tests into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build
