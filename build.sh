#!/usr/bin/env bash
# Installs what is missing, builds the three plug-ins and fmxhost into dist/, packs
# the release dist/KQ-Plugins-<version>.zip, and shows the plug-ins working through
# the host simulator under Wine.
set -euo pipefail
cd "$(dirname "$0")"
root="$PWD"
tools/install-deps.sh

export KQ_BUILD="$root/build"
release="$KQ_BUILD/release"  # apart from the test build, so neither reconfigures the other
cmake -S . -B "$release" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$release" --target plugins -j"$(nproc)"

mkdir -p dist
cp "$release"/bin/KQ_File.fmx "$release"/bin/KQ_Calendar.fmx "$release"/bin/KQ_URL.fmx "$release"/bin/fmxhost.exe dist/
tools/package.sh dist dist >/dev/null
echo "dist/:"; ls -l dist

export KQ_BIN_DIR="$root/dist"
# shellcheck source=tools/wine-env.sh
. tools/wine-env.sh
trap kq_wine_down EXIT
kq_wine_up
cd "$KQ_SCRATCH/work"
for p in KQ_File KQ_Calendar KQ_URL; do
    echo
    echo "== fmxhost $p.fmx --list"
    wine 'D:\fmxhost.exe' "D:\\$p.fmx" --list
    prefix="$(wine 'D:\fmxhost.exe' "D:\\$p.fmx" --list | sed -n 3p | cut -f2)"
    echo "== fmxhost $p.fmx $prefix"
    echo "$(wine 'D:\fmxhost.exe' "D:\\$p.fmx" "$prefix" 2>/dev/null)"
done
