# shellcheck shell=bash
# What the benchmark scripts share; sourced by them after they have set `build`, in the
# repository's top folder. Makes the work folder (removed on exit, with the simulator stopped
# when `sim_pid` is set) and points the settings and data (traces) into it, not the user's.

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

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

# Waits for the simulator started in the background to print its device into $work/sim.out
# and sets `device`; exits when it does not (with the simulator's $work/sim.err, if any).
wait_for_device() { # script_name
    for _ in $(seq 100); do
        [ -s "$work/sim.out" ] && break
        sleep 0.05
    done
    device="$(head -n 1 "$work/sim.out")"
    if [ -z "$device" ]; then
        if [ -f "$work/sim.err" ]; then
            echo "$1: the simulator did not start:" >&2
            cat "$work/sim.err" >&2
        else
            echo "$1: the simulator did not start" >&2
        fi
        exit 1
    fi
}

# The heading of a result: when, where, on what and how built (then `extra`, if given).
print_heading() { # [extra]
    local build_type
    # shellcheck disable=SC2154 # `build` is the sourcing script's
    build_type="$(grep -m1 "^CMAKE_BUILD_TYPE:" "$build/CMakeCache.txt" | cut -d= -f2)"
    echo "## $(date -u '+%Y-%m-%d %H:%M UTC') — $(uname -n), $(uname -sr)"
    echo
    echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//') ($(nproc) threads);" \
         "Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6);" \
         "build type ${build_type:-RelWithDebInfo}${1:+; $1}"
    echo
}
