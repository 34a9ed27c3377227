#!/usr/bin/env bash
# Runs the benchmark cases (bench/cases/*.sh, or the names given) and prints, per
# case, our time against a peer command measured in the same run, and the peak
# memory. Builds the plug-ins first (./build.sh) unless dist/ is there.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
[ -f dist/fmxhost.exe ] || ./build.sh >/dev/null
export KQ_BUILD="$root/build" KQ_BIN_DIR="$root/dist"
# shellcheck source=tools/wine-env.sh
. tools/wine-env.sh
trap 'kq_wine_down; rm -rf "$BENCH_DIR"' EXIT
kq_wine_up
BENCH_DIR="$KQ_SCRATCH/bench"
BENCH_TMP="$BENCH_DIR/tmp"
rm -rf "$BENCH_DIR"; mkdir -p "$BENCH_TMP"
cd "$BENCH_DIR"
# shellcheck source=bench/lib.sh
. "$root/bench/lib.sh"
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=($(cd "$root/bench/cases" && ls *.sh | sed 's/\.sh$//'))
for c in "${cases[@]}"; do
    # shellcheck disable=SC1090
    . "$root/bench/cases/$c.sh"
done
