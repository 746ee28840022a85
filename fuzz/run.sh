#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) into build-fuzz/ and runs each of
# them for SECONDS on JOBS cores (libFuzzer's fork mode), starting from the seeds in
# fuzz/corpus/<target>/. Writes the executions, coverage and findings of the run into the
# table of fuzz/RESULTS.md; a finding's input is kept in build-fuzz/findings/<target>/.
#
#   fuzz/run.sh SECONDS [JOBS]        (JOBS defaults to 3; BUILD_DIR=build-fuzz by default)
#   FUZZ_TARGETS="fuzz_read_answer fuzz_write_ack" fuzz/run.sh 60    (only those)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: fuzz/run.sh SECONDS [JOBS]}"
jobs="${2:-3}"
build="${BUILD_DIR:-build-fuzz}"

CXX="${CXX:-clang++-14}" cmake -S . -B "$build" -G Ninja -DQZ4T_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_all >/dev/null
targets="${FUZZ_TARGETS:-$(sed -n '/^set(QZ4T_FUZZ_TARGETS/,/^)/p' fuzz/CMakeLists.txt | grep -v '[()]' | tr -d ' ')}"

rows=""
status=0
when="$(date -u '+%Y-%m-%d %H:%M')"
for target in $targets; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    echo "fuzz: $target for ${seconds}s on $jobs cores" >&2
    rc=0
    "$build/fuzz/$target" -fork="$jobs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || rc=$?
    # The fork mode's last progress line: "#<runs>: cov: <edges> ft: <features> corp: <inputs> ...
    # oom/timeout/crash: a/b/c time: ..."
    last="$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)"
    runs="$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")"
    cov="$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")"
    ft="$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")"
    corp="$(sed -E 's/.* corp: ([0-9]+).*/\1/' <<<"$last")"
    crashes="$(sed -E 's#.* oom/timeout/crash: ([0-9]+/[0-9]+/[0-9]+).*#\1#' <<<"$last")"
    found="$(find "$findings" -type f | wc -l)"
    if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
        status=1
        verdict="**$found finding(s)** (exit $rc), see $findings"
    else
        verdict="none"
    fi
    rows+="| \`$target\` | ${runs:-0} | ${cov:-?} | ${ft:-?} | ${corp:-?} | ${crashes:-?} | $verdict | $when, ${seconds} s x $jobs |"$'\n'
done

# Each target's row of the results table in fuzz/RESULTS.md (between its two markers) is
# replaced or added; the rest of the file, the table of what each target checks included, is
# left as it is.
results="fuzz/RESULTS.md"
if ! grep -q '^<!-- results' "$results" 2>/dev/null; then
    {
        echo "# Fuzzing"
        echo
        echo "<!-- results: rows written by fuzz/run.sh -->"
        echo "| target | executions | coverage (edges) | features | corpus | oom/timeout/crash | findings | run (UTC, time x cores) |"
        echo "|---|---|---|---|---|---|---|---|"
        echo "<!-- end results -->"
    } >>"$results"
fi
printf '%s' "$rows" >"$build/rows.md"
awk -v rowsfile="$build/rows.md" '
    BEGIN {
        while ((getline line < rowsfile) > 0) {
            split(line, cells, "|")
            key = cells[2]
            row[key] = line
            order[++n] = key
        }
    }
    /^<!-- results/ { inside = 1 }
    /^<!-- end results -->/ {
        for (i = 1; i <= n; i++) if (!(order[i] in done)) print row[order[i]]
        inside = 0
        print
        next
    }
    inside && /^\| `/ {
        split($0, cells, "|")
        if (cells[2] in row) { print row[cells[2]]; done[cells[2]] = 1; next }
    }
    { print }' "$results" >"$results.new"
mv "$results.new" "$results"
echo "machine: $(uname -n), $(nproc) threads, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'); $("${CXX:-clang++-14}" --version | head -n 1)" >&2
printf '%s' "$rows"
exit $status
