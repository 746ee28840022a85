#!/usr/bin/env bash
# Benchmark of the local link: the application (qz4t-link-bench, the real main window and
# serial port) does full Reads and Writes against the modem simulator (qz4t-sim, its own
# process, its line 9600 baud in both directions) over a pseudo-terminal. Prints a Markdown
# table: wall time against the answer timer's schedule (8 x 150 ms, 8 x 250 ms) and against
# the line time, the application's CPU time during the exchanges, and its peak RSS.
#
#   bench/link_benchmark.sh [rounds]        (default 10; BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
rounds="${1:-10}"

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qz4t-sim qz4t-link-bench >/dev/null

work="$(mktemp -d)"
sim_pid=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The benchmark's own settings and data (traces), not the user's.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

"$build/sim/qz4t-sim" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do
    [ -s "$work/sim.out" ] && break
    sleep 0.05
done
device="$(head -n 1 "$work/sim.out")"
if [ -z "$device" ]; then
    echo "link_benchmark: the simulator did not start:" >&2
    cat "$work/sim.err" >&2
    exit 1
fi

build_type="$(grep -m1 "^CMAKE_BUILD_TYPE:" "$build/CMakeCache.txt" | cut -d= -f2)"
echo "## $(date -u '+%Y-%m-%d %H:%M UTC') — $(uname -n), $(uname -sr)"
echo
echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//') ($(nproc) threads);" \
     "Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6);" \
     "build type ${build_type:-RelWithDebInfo}; platform $QT_QPA_PLATFORM"
echo
"$build/bench/qz4t-link-bench" --device "$device" --rounds "$rounds" 2>"$work/bench.err" || { cat "$work/bench.err" >&2; exit 1; }
sim_ticks_line="$(cat "/proc/$sim_pid/stat" 2>/dev/null || true)"
if [ -n "$sim_ticks_line" ]; then
    ticks=$(awk '{print $14 + $15}' <<<"$sim_ticks_line")
    echo "simulator process CPU over the whole run: $((ticks * 1000 / $(getconf CLK_TCK))) ms"
fi
