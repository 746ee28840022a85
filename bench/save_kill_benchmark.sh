#!/usr/bin/env bash
# Saves killed at random moments: qz4t-save-kill (the real main window's Save) saves one of two
# configurations over an existing file in a loop, and is killed with SIGKILL at a random moment
# once it is saving, KILLS times. After each kill the file must be one of the two whole files;
# anything else (a mix, a truncation, a missing file) counts as damaged. Also counts the
# temporary files a kill leaves beside the file, and whether the next save removes them.
#
#   bench/save_kill_benchmark.sh [kills]    (default 500; BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
kills="${1:-500}"

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qz4t-save-kill >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
target="$work/site.rmn"

# The two whole files, and the first version of the target.
"$build/bench/qz4t-save-kill" "$target" >"$work/out" 2>"$work/err" &
pid=$!
while ! grep -q saving "$work/out" 2>/dev/null; do sleep 0.01; done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true

damaged=0
old=0
new=0
left=0      # kills after which a temporary file stood beside the target
removed=0   # of those, the ones the next run's first save removed
pending=""
for ((i = 1; i <= kills; i++)); do
    : >"$work/out"
    "$build/bench/qz4t-save-kill" "$target" >"$work/out" 2>"$work/err" &
    pid=$!
    while ! grep -q saving "$work/out" 2>/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "save_kill_benchmark: the saving process ended on its own:" >&2
            cat "$work/err" >&2
            exit 1
        fi
        sleep 0.005
    done
    if [ -n "$pending" ]; then
        # The first saves of this run have happened by now: the leftover must be gone.
        stale_now="$(find "$work" -maxdepth 1 -name 'site.rmn.??????' | wc -l)"
        [ "$stale_now" -eq 0 ] && removed=$((removed + 1))
        pending=""
    fi
    # A random moment within the next 0..30 ms of saving.
    sleep "0.0$(printf '%02d' $((RANDOM % 30)))"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    if cmp -s "$target" "$target.one"; then
        old=$((old + 1))
    elif cmp -s "$target" "$target.two"; then
        new=$((new + 1))
    else
        damaged=$((damaged + 1))
        cp "$target" "$work/damaged-$i" 2>/dev/null || true
    fi
    stale="$(find "$work" -maxdepth 1 -name 'site.rmn.??????' | wc -l)"
    if [ "$stale" -gt 0 ]; then
        left=$((left + 1))
        pending=1
    fi
done

echo "## $(date -u '+%Y-%m-%d %H:%M UTC') — $(uname -n), $(uname -sr), $(df -T "$work" | awk 'NR==2 {print $2}') file system"
echo
echo "| kills | damaged files | first configuration | second configuration | kills leaving a temporary file | of those removed by the next save |"
echo "|---|---|---|---|---|---|"
echo "| $kills | $damaged | $old | $new | $left | $removed |"
[ "$damaged" -eq 0 ]
