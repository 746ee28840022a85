#!/usr/bin/env bash
# The modem history at its full size against an empty one, side by side in one run:
#  - the window's Read and Write against the answer timer's schedule (qz4t-link-bench against
#    the simulator in its own process, as link_benchmark.sh), and a Read's CPU, with an empty
#    history, with a full one, and with a full one after the History window was opened once
#    and hidden again;
#  - whole qz4t-cli read and write runs against the simulator (the history holds the same
#    entries before each run: filled again outside the time);
#  - the History window's first open (Tools > History to the end of its first paint).
#
#   bench/history_benchmark.sh [entries] [rounds]    (default 1000 entries, 10 rounds)
#
# BUILD_DIR=build by default; OTHER_BUILD=DIR runs the same with the programs of another build
# folder (an older tree, say) and prints its rows beside.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
entries="${1:-1000}"
rounds="${2:-10}"
targets=(qz4t-sim qz4t-cli qz4t-link-bench qz4t-history-bench)

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target "${targets[@]}" >/dev/null

# shellcheck source=bench/common.sh
. bench/common.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

"$build/sim/qz4t-sim" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
wait_for_device history_benchmark
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"

builds=("$build")
[ -n "${OTHER_BUILD:-}" ] && builds+=("$OTHER_BUILD")

fill() { # build count path
    if [ "$2" -eq 0 ]; then
        mkdir -p "$(dirname "$3")" && : >"$3"
    else
        "$1/bench/qz4t-history-bench" --fill "$2" "$3" 2>/dev/null
    fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
now_us() { local t="$EPOCHREALTIME"; echo "${t/./}"; }

print_heading "platform $QT_QPA_PLATFORM; $entries entries; load average $load_before at the start"

echo "### The window's Read and Write"
echo
echo "| build | history | read / schedule | read CPU ms | read CPU / wall | write / schedule | write CPU ms |"
echo "|---|---|---|---|---|---|---|"
for b in "${builds[@]}"; do
    for setting in "empty:0:" "full:$entries:" "full, History window opened and hidden:$entries:--history-window"; do
        IFS=: read -r label count option <<<"$setting"
        fill "$b" "$count" "$XDG_DATA_HOME/qz4t/qz4t-link-bench/history.jsonl"
        # shellcheck disable=SC2086 # no option or one
        "$b/bench/qz4t-link-bench" --device "$device" --rounds "$rounds" $option \
            >"$work/link.out" 2>"$work/link.err" || { cat "$work/link.err" >&2; exit 1; }
        awk -F'|' -v b="$b" -v l="$label ($count)" '
            $2 ~ /^ read / { rs = $7; rc = $10; rp = $11 }
            $2 ~ /^ write / { ws = $7; wc = $10 }
            END { printf "| %s | %s |%s|%s|%s|%s|%s|\n", b, l, rs, rc, rp, ws, wc }' "$work/link.out"
    done
done
echo

echo "### qz4t-cli against the simulator"
echo
echo "| build | history | read ms (median) | read / line | write ms (median) | write / line |"
echo "|---|---|---|---|---|---|"
cli_history="$XDG_DATA_HOME/qz4t/qz4t/history.jsonl"
for b in "${builds[@]}"; do
    "$b/src/cli/qz4t-cli" defaults --band 3 -o "$work/defaults.rmn"
    for count in 0 "$entries"; do
        for command in read write; do
            : >"$work/times"
            for _ in $(seq "$rounds"); do
                fill "$b" "$count" "$cli_history"
                if [ "$command" = read ]; then
                    set -- "$b/src/cli/qz4t-cli" read --device "$device"
                else
                    set -- "$b/src/cli/qz4t-cli" write "$work/defaults.rmn" --device "$device"
                fi
                start=$(now_us)
                "$@" >/dev/null
                echo $(( $(now_us) - start )) >>"$work/times"
            done
            median <"$work/times" >"$work/$command.median"
        done
        awk -v b="$b" -v c="$count" -v r="$(cat "$work/read.median")" -v w="$(cat "$work/write.median")" \
            'BEGIN { printf "| %s | %d | %.1f | %.3f | %.1f | %.3f |\n", b, c, r / 1000, r / 1000 / 516.7, w / 1000, w / 1000 / 491.7 }'
    done
done
echo

echo "### The History window's first open"
echo
echo "| build | history | first open ms (median) | least | most |"
echo "|---|---|---|---|---|"
for b in "${builds[@]}"; do
    for count in 0 "$entries"; do
        read -r med least most < <("$b/bench/qz4t-history-bench" --open "$rounds" "$count" 2>/dev/null)
        echo "| $b | $count | $med | $least | $most |"
    done
done
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
