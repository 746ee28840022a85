#!/usr/bin/env bash
# Soak of the local link: the application (qz4t-soak-bench, the real main window and serial
# port with its trace) does many Read + Write cycles against the modem simulator (qz4t-sim, its
# own process, answers paced at 9600 baud) over a pseudo-terminal, and prints its resident
# memory, threads and open file descriptors every few cycles as a Markdown table. At the real
# pace a cycle takes about 3.3 s: 1000 cycles take about 55 minutes.
#
#   bench/soak_benchmark.sh [cycles] [every]   (default 1000 and 50; BUILD_DIR=build by default)
#   SOAK_TIMER_SCALE=0.1 bench/soak_benchmark.sh 2000 100   (answer windows a tenth as long,
#                                  modem unpaced: many cycles sooner, not the real timing)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
cycles="${1:-1000}"
every="${2:-50}"

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qz4t-sim qz4t-soak-bench >/dev/null

# shellcheck source=bench/common.sh
. bench/common.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# Copies of the two programs, so that a rebuild during the run does not pull them away.
cp "$build/sim/qz4t-sim" "$build/bench/qz4t-soak-bench" "$work/"

scale="${SOAK_TIMER_SCALE:-1}"
sim_options=()
[ "$scale" != "1" ] && sim_options+=(--no-pacing)
"$work/qz4t-sim" "${sim_options[@]}" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
wait_for_device soak_benchmark

print_heading "$cycles cycles, timer scale $scale"
status=0
"$work/qz4t-soak-bench" --device "$device" --cycles "$cycles" --every "$every" \
    --timer-scale "$scale" || status=$?
echo
echo "serial traces at the end: $(du -sk "$work/data" | cut -f1) KiB in" \
     "$(find "$work/data" -type f | wc -l) files"
echo "ended $(date -u '+%H:%M UTC')"
exit $status
