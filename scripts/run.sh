#!/usr/bin/env bash
# Installs what is needed, builds the utility (only what the window needs: the tests and the
# other programs are left to ./scripts/test.sh) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh qz4t
# Without arguments the utility starts with a simulated modem attached as COM 1 (for this run
# only; the port settings are not touched), and behind it, over the simulated radio, three
# distant modems with system code 1: at address 2 (band 3, it also echoes link-test frames),
# at 5 (band 7) and at 9 (band 1, 400 ms per hop), for Tools > Find Modems... to find.
# "--no-simulator" starts it on the real serial ports; any other arguments are passed on
# unchanged ("--simulator=7": a band-7 modem).
if [ $# -eq 0 ]; then
    set -- --simulator --simulator-distant=address=2,system=1,echo --simulator-distant=address=5,system=1,band=7 --simulator-distant=address=9,system=1,band=1,delay=400
elif [ "$1" = "--no-simulator" ]; then
    shift
fi
exec ./build/src/qz4t "$@"
