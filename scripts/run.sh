#!/usr/bin/env bash
# Installs what is needed, builds and starts the utility.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
exec ./build/src/qz4t "$@"
