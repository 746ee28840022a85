#!/usr/bin/env bash
# Start-up benchmark: the time from starting a process to the first mapping and the first
# drawing of its window, as the X server reports them (qz4t-first-paint: the root window's
# MapNotify and the Damage extension, nothing polled), and the resident memory 1.5 s after that
# paint, for the utility (build/src/qz4t) against a bare Qt window of the same size in a program
# of its own (qz4t-bare-window: a QLabel at 799 x 554, linked to Qt Widgets only).
#
# The programs run in turn, round after round (the order turned each round), after two warm-up
# rounds; each ratio is the median of the ratios of the runs of one round. The load average
# before and after is printed with the table. On the display in DISPLAY, else on a virtual X
# display (Xvfb) of its own.
#
#   bench/startup_benchmark.sh [runs] [LABEL=PROGRAM ...]
#
# runs: 31 by default. LABEL=PROGRAM adds another build of the utility to the rounds (an older
# one, say: "before=/tmp/qz4t-before"). BUILD_DIR=build by default.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
runs="${1:-31}"
shift || true

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qz4t qz4t-bare-window qz4t-first-paint >/dev/null
launcher="$build/bench/qz4t-first-paint"
if [ ! -x "$launcher" ]; then
    echo "startup_benchmark.sh: qz4t-first-paint was not built (libxcb-damage0-dev missing?)" >&2
    exit 1
fi

# shellcheck source=bench/common.sh
. bench/common.sh
# The runtime folder (the instance lock, the hand-over socket) on a tmpfs, as a desktop
# session's /run/user/UID is: on a disk the lock's synchronous write (QLockFile's fdatasync)
# would add half a millisecond or more to every start. RUNTIME_ON_DISK=1 keeps it in the work
# folder instead.
runtime="$work/runtime"
if [ -z "${RUNTIME_ON_DISK:-}" ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
    runtime="$(mktemp -d /dev/shm/qz4t-startup.XXXXXX)"
fi
mkdir -p "$runtime" && chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"

xvfb_pid=""
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    case "$runtime" in /dev/shm/qz4t-startup.*) rm -rf "$runtime" ;; esac
    cleanup
}
trap stop_xvfb EXIT

if [ -z "${DISPLAY:-}" ]; then
    for number in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
    done
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$number" ] && break
        sleep 0.05
    done
    export DISPLAY=":$number"
fi
export QT_QPA_PLATFORM=xcb

labels=("bare" "qz4t")
programs=("$build/bench/qz4t-bare-window" "$build/src/qz4t")
for extra in "$@"; do
    labels+=("${extra%%=*}")
    programs+=("${extra#*=}")
done
count=${#labels[@]}

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/runs"
for round in $(seq -2 "$runs"); do
    for k in $(seq 0 $((count - 1))); do
        i=$(((k + round + 2) % count))
        # Every start as after a normal end (an older build ended by SIGTERM leaves its lock).
        rm -f "$XDG_RUNTIME_DIR/qz4t.lock" "$XDG_RUNTIME_DIR/qz4t.socket"
        line="$("$launcher" "${programs[$i]}" 2>>"$work/launcher.err" </dev/null)" || {
            cat "$work/launcher.err" >&2
            exit 1
        }
        [ "$round" -ge 1 ] && echo "$round ${labels[$i]} $line" >>"$work/runs"
    done
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

where="platform xcb; runtime folder on $(stat -f -c %T "$runtime")"
[ -n "$xvfb_pid" ] && where="$where on Xvfb $DISPLAY"
print_heading "$where; load average $load_before before, $load_after after"
python3 - "$work/runs" "${labels[@]}" <<'EOF'
import re, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    round_, label, rest = line.split(maxsplit=2)
    values = dict(re.findall(r"(\w+)=([\d.]+)", rest))
    runs.setdefault(label, {})[int(round_)] = {k: float(v) for k, v in values.items()}
labels = sys.argv[2:]
bare = runs["bare"]
bare_rss = statistics.median(r["rss_kib"] for r in bare.values()) / 1024
print("| window | runs | to first map ms (median) | to first paint ms (median) | min | max "
      "| paint ratio to bare (median of pairs) | pairs (quartiles) | RSS MiB 1.5 s after the paint (median) |")
print("|---|---|---|---|---|---|---|---|---|")
for label in labels:
    own = runs[label]
    paints = [r["paint_ms"] for r in own.values()]
    ratios = sorted(own[n]["paint_ms"] / bare[n]["paint_ms"] for n in own if n in bare)
    quart = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else ratios * 3
    rss = statistics.median(r["rss_kib"] for r in own.values()) / 1024
    name = "bare Qt window (QLabel, 799 x 554, own binary)" if label == "bare" else label
    extra = "" if label == "bare" else f" (bare {rss - bare_rss:+.2f})"
    print(f"| {name} | {len(paints)} | {statistics.median(r['map_ms'] for r in own.values()):.1f} "
          f"| {statistics.median(paints):.1f} | {min(paints):.1f} | {max(paints):.1f} "
          f"| {statistics.median(ratios):.3f} | {quart[0]:.2f}-{quart[2]:.2f} | {rss:.2f}{extra} |")
EOF
