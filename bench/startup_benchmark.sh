#!/usr/bin/env bash
# Start-up benchmark: the time from starting the process to the first drawn main window, and
# the resident memory then, against a bare Qt window with one label (qz4t-startup-bench, see
# startup_bench.cpp), run in turn. On the display in DISPLAY; without one, on a virtual X
# display (Xvfb) when there is one, else on the offscreen platform (which draws no window on
# any screen and so makes the bare window's start-up much shorter than on a display).
#
#   bench/startup_benchmark.sh [runs]        (default 31; BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
runs="${1:-31}"

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qz4t-startup-bench >/dev/null

# shellcheck source=bench/common.sh
. bench/common.sh
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

xvfb_pid=""
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    cleanup
}
trap stop_xvfb EXIT

if [ -z "${QT_QPA_PLATFORM:-}" ]; then
    if [ -n "${DISPLAY:-}" ]; then
        export QT_QPA_PLATFORM=xcb
    elif command -v Xvfb >/dev/null; then
        for number in $(seq 90 120); do
            [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
        done
        Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do
            [ -e "/tmp/.X11-unix/X$number" ] && break
            sleep 0.05
        done
        export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
    else
        export QT_QPA_PLATFORM=offscreen
    fi
fi

where="platform $QT_QPA_PLATFORM"
[ -n "$xvfb_pid" ] && where="$where on Xvfb $DISPLAY"
print_heading "$where"
"$build/bench/qz4t-startup-bench" --compare "$runs" 2>"$work/bench.err" || { cat "$work/bench.err" >&2; exit 1; }
