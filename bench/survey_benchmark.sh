#!/usr/bin/env bash
# Benchmark of the survey: targets 1..30 with three modems present (addresses 2, 5 and 9 of
# the simulated radio network, qz4t-sim in its own process at 9600 baud), surveyed as the
# window does it and as qz4t-cli does it (answers judged early). Prints the wall time of each
# round against the sum of the answer waits of its frames (one per target).
#
#   bench/survey_benchmark.sh [rounds] [scale]   (default 3 rounds at the real timing, 1;
#                                                 BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
rounds="${1:-3}"
scale="${2:-1}"

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qz4t-sim qz4t-survey-bench >/dev/null

# shellcheck source=bench/common.sh
. bench/common.sh

"$build/sim/qz4t-sim" --distant address=2,system=1 --distant address=5,system=1,band=7 \
    --distant address=9,system=1,band=1,delay=400 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
wait_for_device survey_benchmark

print_heading "timer scale $scale"
echo "As the window runs it (each target judged at the end of its wait):"
echo
"$build/bench/qz4t-survey-bench" --device "$device" --rounds "$rounds" --scale "$scale"
echo
echo "As qz4t-cli runs it (an answer judged once it has come whole):"
echo
"$build/bench/qz4t-survey-bench" --device "$device" --rounds "$rounds" --scale "$scale" --early
