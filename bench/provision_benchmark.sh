#!/usr/bin/env bash
# Benchmark of qz4t-cli provision: the wall time of whole runs (process start to exit) of a
# roster on 1 port against the same number of units on 4 ports at once, each unit waited for,
# written and verified. With the simulated modems in-process (--simulator on every port: they
# share the program's one event loop with the four link engines) and with four qz4t-sim
# processes on their own pseudo-terminals (--device four times). The line is simulated at
# 9600 baud in both directions. Prints a Markdown table.
#
#   bench/provision_benchmark.sh [rounds]        (default 5; BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
rounds="${1:-5}"

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qz4t-sim qz4t-cli >/dev/null
cli="$build/src/cli/qz4t-cli"

# shellcheck source=bench/common.sh
. bench/common.sh

"$cli" defaults --band 3 -o "$work/template.rmn"
printf 'Unit,ItsAdr\nu1,11\n' >"$work/one.csv"
printf 'Unit,ItsAdr\nu1,11\nu2,12\nu3,13\nu4,14\n' >"$work/four.csv"

# Four simulators of their own, each on its pseudo-terminal.
devices=()
sims=()
for i in 1 2 3 4; do
    "$build/sim/qz4t-sim" >"$work/sim$i.out" 2>"$work/sim$i.err" &
    sims+=($!)
    for _ in $(seq 100); do
        [ -s "$work/sim$i.out" ] && break
        sleep 0.05
    done
    devices+=("$(head -n 1 "$work/sim$i.out")")
done
stop_sims() {
    for pid in "${sims[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    cleanup
}
trap stop_sims EXIT

now_us() { local t="$EPOCHREALTIME"; echo "${t/./}"; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -n | tail -n 1; }

run=0
# label units ports roster link-options...: each round with a fresh log, so nothing is skipped.
measure() {
    local label="$1" units="$2" ports="$3" roster="$4"
    shift 4
    : >"$work/times"
    for _ in $(seq "$rounds"); do
        run=$((run + 1))
        if [ "${reset:-}" = 1 ]; then # the modems back to the template, outside the time
            for device in "${devices[@]}"; do
                "$cli" write "$work/template.rmn" --device "$device" >/dev/null
            done
        fi
        local start end
        start=$(now_us)
        "$cli" provision "$work/template.rmn" --roster "$roster" --log "$work/log$run.jsonl" \
            --quiet "$@"
        end=$(now_us)
        if [ "$(grep -c '"status": "verified"' "$work/log$run.jsonl")" != "$units" ]; then
            echo "provision_benchmark: $label: not every unit verified" >&2
            exit 1
        fi
        echo $((end - start)) >>"$work/times"
    done
    local med max
    med=$(median <"$work/times")
    max=$(maximum <"$work/times")
    awk -v l="$label" -v u="$units" -v p="$ports" -v r="$rounds" -v m="$med" -v x="$max" 'BEGIN {
        printf "| %s | %d | %d | %d | %.0f | %.0f | %.0f |\n", l, u, p, r, m / 1000, x / 1000,
            m / 1000 / u
    }'
}

print_heading ""
echo "| run | units | ports | rounds | wall ms (median) | wall ms (max) | ms per unit |"
echo "|---|---|---|---|---|---|---|"
measure "--simulator, 1 port" 1 1 "$work/one.csv" --simulator
measure "--simulator, 1 port" 4 1 "$work/four.csv" --simulator
measure "--simulator --port 1,2,3,4" 4 4 "$work/four.csv" --simulator --port 1,2,3,4
# Each modem keeps its unit afterwards: before every round the template goes back into them.
reset=1
measure "qz4t-sim, --device x 1" 1 1 "$work/one.csv" --device "${devices[0]}"
measure "qz4t-sim, --device x 4" 4 4 "$work/four.csv" --device "${devices[0]}" \
    --device "${devices[1]}" --device "${devices[2]}" --device "${devices[3]}"
