#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# The suites (and the end-to-end rows, each its own entry) run side by side.
ctest --test-dir build --output-on-failure -j "$(nproc)"
