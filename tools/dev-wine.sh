#!/usr/bin/env bash
# For working by hand: `tools/dev-wine.sh start` sets up the project's Wine prefix
# and an Xvfb display for build/cross/bin and leaves them running, so that
# `ctest -R NAME` in build/cross or `tools/wine-run.sh build/cross/bin/X.exe ARGS`
# work at once; `tools/dev-wine.sh stop` ends them.
set -euo pipefail
cd "$(dirname "$0")/.."
export KQ_BUILD="$PWD/build" KQ_BIN_DIR="$PWD/build/cross/bin"
mkdir -p "$KQ_BIN_DIR"
# shellcheck source=tools/wine-env.sh
. tools/wine-env.sh
case "${1:-}" in
    start)
        kq_wine_up
        echo "$KQ_XVFB_PID" > "$KQ_WINE_DIR/xvfb.pid"
        echo "Wine ready: DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX (settings in $KQ_WINE_DIR/env)"
        ;;
    stop)
        . "$KQ_WINE_DIR/env"
        wineserver -k 2>/dev/null || true
        [ -f "$KQ_WINE_DIR/xvfb.pid" ] && kill "$(cat "$KQ_WINE_DIR/xvfb.pid")" 2>/dev/null || true
        rm -f "$KQ_WINE_DIR/xvfb.pid"
        ;;
    *) echo "usage: tools/dev-wine.sh start|stop" >&2; exit 2 ;;
esac
