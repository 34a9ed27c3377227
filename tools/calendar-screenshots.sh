#!/usr/bin/env bash
# Takes the pictures of the three calendar pop-ups for docs/KQ_Calendar.md: builds
# the plug-in and tests/wine/tools/calendar_shots.cpp, runs it under Xvfb in the
# project's Wine prefix and turns its bitmaps into docs/images/calendar-*.png.
# Stop a running `tools/dev-wine.sh` first: one display per prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
tools/install-deps.sh

export KQ_BUILD="$root/build"
cross="$KQ_BUILD/cross"
export KQ_BIN_DIR="$cross/bin"
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=ON >/dev/null
cmake --build "$cross" -j2 --target KQ_Calendar calendar_shots >/dev/null

# shellcheck source=tools/wine-env.sh
. tools/wine-env.sh
trap kq_wine_down EXIT
kq_wine_up
shots="$KQ_SCRATCH/calendar-shots"
rm -rf "$shots" && mkdir -p "$shots"
tools/wine-run.sh "$KQ_BIN_DIR/calendar_shots.exe" 'S:\calendar-shots'

mkdir -p docs/images
for bitmap in "$shots"/*.bmp; do
    picture="docs/images/$(basename "${bitmap%.bmp}").png"
    convert "$bitmap" -strip "$picture"
    echo "$picture"
done
