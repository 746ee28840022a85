#!/usr/bin/env bash
# A screen reader's view of the utility, by keys alone: starts Xvfb, a window manager, an
# accessibility bus, Orca (with its debug log) and `qz4t --simulator`, types the keys of STEPS
# with xdotool and writes what Orca said at each step to OUT.speech (its SPEECH OUTPUT lines).
# Not part of the suite. Needs the Debian packages orca, xvfb, xdotool and
# matchbox-window-manager.
#
#   dbus-run-session -- scripts/orca/run.sh scripts/orca/steps.txt /tmp/orca-run
#
# STEPS: one command a line. "step NAME" starts a section, "sleep S" waits, "type TEXT" types
# a text, anything else is a list of xdotool key names pressed one after another.
set -u
here=$(cd "$(dirname "$0")" && pwd)
STEPS=$1
OUT=$2
BIN=${QZ4T_BIN:-$here/../../build/src/qz4t}
export DISPLAY=${ORCA_DISPLAY:-:99}
Xvfb "$DISPLAY" -screen 0 1600x1200x24 >/dev/null 2>&1 &
XVFB=$!
sleep 1
matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
WM=$!
sleep 0.5
# A home, settings and data of their own; speech to a silent audio driver (a speech server
# that cannot play blocks Orca).
XDG_CONFIG_HOME=$(mktemp -d)
XDG_DATA_HOME=$(mktemp -d)
XDG_RUNTIME_DIR=$(mktemp -d)
HOME=$(mktemp -d)
export XDG_CONFIG_HOME XDG_DATA_HOME XDG_RUNTIME_DIR HOME
chmod 700 "$XDG_RUNTIME_DIR"
echo "default_driver=null" >"$HOME/.libao"
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
printf '%s\n' 'AudioOutputMethod "libao"' \
    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' 'DefaultModule espeak-ng' \
    >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
BUS=$!
sleep 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
rm -f "$OUT.debug"
# Orca's debug file is written line by line (sitecustomize.py), so that it is whole however
# Orca ends.
PYTHONPATH=$here /usr/bin/python3 /usr/bin/orca --replace -d braille -d braille-monitor \
    --debug --debug-file="$OUT.debug" >/dev/null 2>&1 &
ORCA=$!
sleep 5
# As scripts/run.sh starts it: a distant modem at address 2, system code 1, that echoes.
# shellcheck disable=SC2086
"$BIN" ${QZ4T_ARGS:---simulator --simulator-distant=address=2,system=1,echo} >/dev/null 2>&1 &
APP=$!
sleep 4
: >"$OUT"
mark() { echo "=== $1 @$(wc -l <"$OUT.debug")" >>"$OUT"; }
while IFS= read -r line; do
    case "$line" in
    '#'* | '') continue ;;
    step*) mark "${line#step }" ;;
    sleep*) sleep "${line#sleep }" ;;
    type*) xdotool type --delay 80 "${line#type }" ;;
    *) for k in $line; do
        xdotool key --delay 60 "$k"
        sleep 0.5
    done ;;
    esac
done <"$STEPS"
sleep 2
mark END
kill $APP 2>/dev/null
sleep 1
kill $ORCA 2>/dev/null
sleep 2
kill $BUS $WM $XVFB 2>/dev/null
# What Orca said, step by step (the keys' own echo left out).
/usr/bin/python3 - "$OUT" <<'PY'
import sys
out = sys.argv[1]
marks = [l.rstrip('\n') for l in open(out) if l.startswith('===')]
log = open(out + '.debug', errors='replace').read().split('\n')
lines = []
for mark, following in zip(marks, marks[1:]):
    name, start = mark[4:].rsplit(' @', 1)
    end = int(following.rsplit('@', 1)[1])
    lines.append('## ' + name)
    for line in log[int(start):end]:
        if 'SPEECH OUTPUT' in line:
            said = line.split('SPEECH OUTPUT: ', 1)[1].split('{')[0].strip()
            if not said.endswith(" '"):  # the echo of a key ('tab ', 'left alt ')
                lines.append('   ' + said)
open(out + '.speech', 'w').write('\n'.join(lines) + '\n')
PY
