#!/usr/bin/env bash
# Runs a TLS test program (as tools/wine-run.sh does) with the TLS front ends of
# tls_servers.py up for its whole run, and stops them after it. The test authority
# of tools/make-test-ca.sh is made once, under the scratch drive, and added to the
# "Root" store of the tests' own Wine prefix only (tests/wine/tools/trust_test_ca);
# no trust store of this machine is touched. The program finds the front ends
# through KQTEST_TLS_CONTROL (see tls_server.h).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
run="$root/tools/wine-run.sh"
for arg in "$@"; do
    [ "$arg" = --gtest_list_tests ] && exec "$run" "$@"
done
exe="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
env_file="$(cd "$(dirname "$exe")/../.." && pwd)/wine/env"
[ -f "$env_file" ] || env_file="${KQ_WINE_ENV:-}"
# shellcheck disable=SC1090
. "$env_file"
export WINEPREFIX

tls="$KQ_SCRATCH/tls"
mkdir -p "$tls"
{
    flock 9
    if [ ! -f "$tls/ca/ca.der" ]; then
        rm -rf "$tls/ca"
        "$root/tools/make-test-ca.sh" "$tls/ca" || { echo "could not make the test authority" >&2; exit 98; }
    fi
    marker="$WINEPREFIX/kq-test-authority"
    sum=$(sha256sum < "$tls/ca/ca.der")
    if [ "$(cat "$marker" 2>/dev/null)" != "$sum" ]; then
        "$run" "$KQ_BIN_DIR/trust_test_ca.exe" 'S:\tls\ca\ca.der' ||
            { echo "could not trust the test authority in the test prefix" >&2; exit 98; }
        echo "$sum" > "$marker"
    fi
} 9>"$tls/.lock"

control=$(mktemp -d "$tls/run.XXXXXX")
python3 "$here/tls_servers.py" "$tls/ca" "$control" 175 &
servers=$!
for _ in $(seq 100); do [ -f "$control/ports" ] && break; sleep 0.1; done
if [ ! -f "$control/ports" ]; then
    echo "the TLS test servers did not start" >&2
    kill "$servers" 2>/dev/null; wait "$servers" 2>/dev/null
    rm -rf "$control"
    exit 98
fi
KQTEST_TLS_CONTROL="S:\\tls\\$(basename "$control")" "$run" "$@"
rc=$?
kill "$servers" 2>/dev/null
wait "$servers" 2>/dev/null
rm -rf "$control"
exit $rc
