#!/usr/bin/env bash
# Runs the benchmark cases (bench/cases/*.sh, or the names given) and prints, per
# case, the medians of our time, the floor's (a minimal Windows program doing the
# same bare work under the same Wine) and a Linux peer's, measured interleaved in
# the same run, their ratios and the peak memory. Builds the cross build first.
#   BENCH_ROUNDS=N       rounds per case (default 7, at least 5)
#   BENCH_BASELINE=DIR   also run another build's fmxhost and plug-ins (drive E:)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
export KQ_BUILD="$root/build"
if [ ! -f build/cross/bin/floor_read.exe ] || [ ! -f build/cross/bin/fmxhost.exe ]; then
    cmake -S . -B build/cross -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/cross -j2 --target plugins bench_floors >/dev/null
fi
export KQ_BIN_DIR="$root/build/cross/bin"
# shellcheck source=tools/wine-env.sh
. tools/wine-env.sh
desktop=""
cleanup() {
    if [ -n "$desktop" ]; then kill "$desktop" 2>/dev/null || true; wait "$desktop" 2>/dev/null || true; fi
    kq_wine_down
    rm -f "$WINEPREFIX/dosdevices/e:"
    rm -rf "$BENCH_DIR"
}
BENCH_DIR="$KQ_SCRATCH/bench"
trap cleanup EXIT
kq_wine_up
if [ -n "${BENCH_BASELINE:-}" ]; then
    BENCH_BASELINE=$(cd "$BENCH_BASELINE" && pwd)
    ln -sfn "$BENCH_BASELINE" "$WINEPREFIX/dosdevices/e:"
    BASELINE_QUIET=$(wine 'E:\fmxhost.exe' --help 2>/dev/null | grep -o -m1 -- --quiet-host || true)
fi
# Wine's desktop process stays up for the whole run: no measured run starts it.
wine 'D:\desktop_hold.exe' >/dev/null 2>&1 &
desktop=$!
sleep 1
BENCH_TMP="$BENCH_DIR/tmp"
rm -rf "$BENCH_DIR"; mkdir -p "$BENCH_TMP"
cd "$BENCH_DIR"
# shellcheck source=bench/lib.sh
. "$root/bench/lib.sh"
echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
header
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=($(cd "$root/bench/cases" && ls *.sh | sed 's/\.sh$//'))
for c in "${cases[@]}"; do
    # shellcheck disable=SC1090
    . "$root/bench/cases/$c.sh"
done
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
