#!/usr/bin/env bash
# The program's own files at scale: a modem-history append with 0 and 1000 entries held
# (qz4t-store-bench), and the audit log of 10^5 lines (1000 units, 100 attempts each): the
# peak memory of `qz4t-cli report` (GNU time's maximum resident set) and the start of
# `qz4t-cli provision` with such a log against one with a single line (a roster whose one unit
# the log shows done, so the run ends once the log is read). Prints a Markdown table.
#
#   bench/store_benchmark.sh [rounds]        (default 5; BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
rounds="${1:-5}"

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qz4t-cli qz4t-store-bench >/dev/null
cli="$build/src/cli/qz4t-cli"

# shellcheck source=bench/common.sh
. bench/common.sh

read -r _ empty_median empty_max _ < <("$build/bench/qz4t-store-bench" "$work" 50 | sed -n 1p)
read -r _ full_median full_max full_bytes < <("$build/bench/qz4t-store-bench" "$work" 50 | sed -n 2p)

# A roster of one unit, and the line that shows it done.
"$cli" defaults --band 3 -o "$work/template.rmn"
printf 'Unit,ItsAdr\nlast,7\n' >"$work/units.csv"
"$cli" provision "$work/template.rmn" --roster "$work/units.csv" --simulator --quiet \
    --log "$work/one.jsonl"
python3 - "$work/one.jsonl" "$work/big.jsonl" <<'PY'
import json, sys
done = open(sys.argv[1]).read().splitlines()[-1]
record = json.loads(done)
with open(sys.argv[2], "w") as out:
    for attempt in range(100):
        for unit in range(1000):
            line = dict(record, unit="unit-%d" % unit, attempt=attempt + 1)
            out.write(json.dumps(line) + "\n")
    out.write(done + "\n")
PY
lines=$(wc -l <"$work/big.jsonl")
log_mb=$(($(stat -c %s "$work/big.jsonl") / 1048576))

peak_kb=$( { /usr/bin/time -f '%M' "$cli" report "$work/big.jsonl" -o "$work/report.csv" ; } 2>&1 | tail -n 1)

now_us() { local t="$EPOCHREALTIME"; echo "${t/./}"; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
time_provision() { # log
    local start end
    start=$(now_us)
    "$cli" provision "$work/template.rmn" --roster "$work/units.csv" --simulator --quiet \
        --log "$1" >/dev/null
    end=$(now_us)
    echo $(((end - start) / 1000))
}
small=$(for _ in $(seq "$rounds"); do time_provision "$work/one.jsonl"; done | median)
big=$(for _ in $(seq "$rounds"); do time_provision "$work/big.jsonl"; done | median)

echo "| measure | figure |"
echo "|---|---|"
echo "| history append, empty history (median / max of 50) | $empty_median / $empty_max ms |"
echo "| history append, 1000 entries held (median / max of 50) | $full_median / $full_max ms (file $((full_bytes / 1024)) KiB) |"
echo "| \`report\` of a $lines-line audit log ($log_mb MiB, 1000 units), peak RSS | $((peak_kb / 1024)) MiB |"
echo "| \`provision\` start to end, log of 1 line / of $lines lines (median of $rounds) | $small / $big ms (+$((big - small)) ms) |"
echo
echo "Load: $(cut -d' ' -f1-3 /proc/loadavg)"
