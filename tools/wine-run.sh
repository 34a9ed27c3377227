#!/usr/bin/env bash
# Runs a built Windows program under the project's Wine prefix (see wine-env.sh):
# the program by its D: path, the current folder at S:\work. Used by ctest.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
exe="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; shift
env_file="$(cd "$(dirname "$exe")/../.." && pwd)/wine/env"
[ -f "$env_file" ] || env_file="${KQ_WINE_ENV:-}"
# shellcheck disable=SC1090
. "$env_file"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
case "$exe" in
    "$KQ_BIN_DIR"/*) rel="${exe#"$KQ_BIN_DIR"/}"; win="D:\\${rel//\//\\}" ;;
    *) win="$exe" ;;
esac
cd "$KQ_SCRATCH/work" || exit 99
exec wine "$win" "$@"
