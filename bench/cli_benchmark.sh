#!/usr/bin/env bash
# Benchmark of qz4t-cli against the modem simulator (qz4t-sim, its own process, the line
# simulated at 9600 baud in both directions) over a pseudo-terminal: the wall time of whole
# `qz4t-cli read` and `qz4t-cli write` runs (process start to exit) against the line time and
# against the window's answer-timer schedule, and the time from the process start to the
# first byte on the line. Also a read with the simulator in-process (--simulator), and a
# remote read and write of a distant modem behind the simulated one. Prints a Markdown table.
#
#   bench/cli_benchmark.sh [rounds]        (default 10; BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
rounds="${1:-10}"

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qz4t-sim qz4t-cli >/dev/null
cli="$build/src/cli/qz4t-cli"

# shellcheck source=bench/common.sh
. bench/common.sh

# The simulator prints every frame it receives; each line gets the time the frame was complete
# at the modem, which is the frame's line time after its first byte was sent.
"$build/sim/qz4t-sim" --verbose --distant address=2,system=1 >"$work/sim.out" \
    2> >(while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >"$work/sim.log") &
sim_pid=$!
wait_for_device cli_benchmark
"$cli" defaults --band 3 -o "$work/defaults.rmn"

# Microseconds since the epoch, from bash's own clock (no process started to read it).
now_us() { local t="$EPOCHREALTIME"; echo "${t/./}"; }

# One run of the program: its wall time and the time to the first byte on the line (the first
# frame the simulator saw, less that frame's line time in microseconds, the first argument).
run_once() {
    local first_line_us="$1" lines_before start end first
    shift
    lines_before=$(wc -l <"$work/sim.log")
    start=$(now_us)
    "$@" >/dev/null
    end=$(now_us)
    sleep 0.05 # the last lines of the simulator's log
    first=$(tail -n "+$((lines_before + 1))" "$work/sim.log" | awk '$2 == "in" { print $1; exit }')
    first="${first/./}"
    if [ -n "$first" ]; then
        echo "$(( end - start )) $(( first - first_line_us - start ))"
    else
        echo "$(( end - start )) 0"
    fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -n | tail -n 1; }

measure() { # label schedule_ms line_ms first_frame_line_us command...
    local label="$1" schedule="$2" line="$3" first_frame="$4"
    shift 4
    : >"$work/times"
    for _ in $(seq "$rounds"); do
        run_once "$first_frame" "$@" >>"$work/times"
    done
    local wall_med wall_max first_med
    wall_med=$(cut -d' ' -f1 "$work/times" | median)
    wall_max=$(cut -d' ' -f1 "$work/times" | maximum)
    first_med=$(cut -d' ' -f2 "$work/times" | median)
    awk -v l="$label" -v r="$rounds" -v wm="$wall_med" -v wx="$wall_max" -v f="$first_med" \
        -v s="$schedule" -v ln="$line" 'BEGIN {
            printf "| %s | %d | %.1f | %.1f | %.1f | %.3f | %d | %.3f | %s |\n",
                l, r, wm / 1000, wx / 1000, ln, wm / 1000 / ln, s, wm / 1000 / s,
                (f > 0 ? sprintf("%.1f", f / 1000) : "-")
        }'
}

print_heading ""
echo "| command | runs | wall ms (median) | wall ms (max) | line ms | wall / line | schedule ms | wall / schedule | start to first byte ms (median) |"
echo "|---|---|---|---|---|---|---|---|---|"
# Line time at 10 bits per byte: read 8 x (4 + 58) bytes, write 8 x (58 + 1) bytes; the first
# frame is a 4-byte read request (4167 us) or a 58-byte write frame (60417 us).
measure "read --device" 1200 516.7 4167 "$cli" read --device "$device"
measure "write --device" 2000 491.7 60417 "$cli" write "$work/defaults.rmn" --device "$device"
measure "read --simulator (in-process)" 1200 516.7 0 "$cli" read --simulator
# A distant modem at address 2, no digipeater: the 59-byte read request and the 225-byte
# answer, the 227-byte write frame and the 7-byte acknowledgement, and the simulated radio's
# 200 ms for the hop; the window waits 1500 ms (read) and 3500 ms (write) for the answer.
remote=(--remote 2 --system 1 --device "$device")
measure "read --remote (direct)" 1500 495.8 61458 "$cli" read "${remote[@]}"
measure "write --remote (direct)" 3500 443.8 236458 "$cli" write "$work/defaults.rmn" "${remote[@]}"
