#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite.
#
#   ./scripts/test.sh               g++, into build/
#   ./scripts/test.sh --clang       clang++-14, into build-clang/
#   ./scripts/test.sh --sanitize    ASan + UBSan (UBSan fatal), into build-sanitize/
#                                   (with --clang as well: build-sanitize-clang/)
set -euo pipefail
cd "$(dirname "$0")/.."
clang=0
sanitize=0
for arg in "$@"; do
    case "$arg" in
    --clang) clang=1 ;;
    --sanitize) sanitize=1 ;;
    *)
        echo "usage: $0 [--clang] [--sanitize]" >&2
        exit 2
        ;;
    esac
done
./scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# The suites (and the end-to-end rows, each its own entry) run side by side, two per core:
# most of them spend their time waiting on real answer windows and a paced line.
jobs="${CTEST_JOBS:-$(($(nproc) * 2))}"
export CTEST_PARALLEL_LEVEL="$jobs"
if [ "$clang" -eq 0 ] && [ "$sanitize" -eq 0 ]; then
    ./scripts/build.sh
    ctest --test-dir build --output-on-failure -j"$jobs"
    exit 0
fi

build="build"
options=()
if [ "$sanitize" -eq 1 ]; then
    build+="-sanitize"
    options+=(-DQZ4T_SANITIZE=ON)
    # Every report ends the test that caused it; leaks of the libraries under Qt (fonts,
    # the platform plugin) are theirs, not ours.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
fi
if [ "$clang" -eq 1 ]; then
    if ! command -v clang++-14 >/dev/null; then
        echo "$0: --clang needs clang++-14 (apt-get install clang-14)" >&2
        exit 1
    fi
    export CXX=clang++-14
    build+="-clang"
fi
cmake -S . -B "$build" -G Ninja "${options[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
