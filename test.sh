#!/usr/bin/env bash
# Installs what is missing, builds, runs the native unit tests (AddressSanitizer and
# UndefinedBehaviorSanitizer), the fuzz targets for a bounded time and the Wine tests,
# packs the release zip from the cross build and checks it, and ends with one line:
# N passed, N failed (followed by ", N skipped" when tests skipped).
set -uo pipefail
cd "$(dirname "$0")"
root="$PWD"
tools/install-deps.sh || exit 1

export KQ_BUILD="$root/build"
native="$KQ_BUILD/native"
cross="$KQ_BUILD/cross"
jobs="$(nproc)"
passed=0
failed=0
skipped=0
count() {  # adds the totals of a ctest log; a GTEST_SKIP shows as "***Skipped"
    local log="$1" p f k
    p=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$' "$log" || true)
    k=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped +[0-9.]+ sec$' "$log" || true)
    f=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(\*\*\*[A-Za-z]|[ .]Not Run)' "$log" \
        | grep -vcE '\*\*\*Skipped +[0-9.]+ sec$' || true)
    passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + k))
}

echo "== native build"
CC=clang CXX=clang++ cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DKQ_FUZZ=ON >/dev/null \
    && cmake --build "$native" -j"$jobs" >"$KQ_BUILD/native-build.log" 2>&1 \
    || { tail -n 40 "$KQ_BUILD/native-build.log"; echo "native build failed"; failed=$((failed + 1)); }
if [ -d "$native" ]; then
    echo "== native unit tests"
    (cd "$native" && ctest -j"$jobs" --output-on-failure) | tee "$KQ_BUILD/native-tests.log" | grep -E 'tests passed|Failed|\*\*\*' || true
    count "$KQ_BUILD/native-tests.log"
    echo "== fuzz targets (bounded)"
    for f in "$native"/bin/*_fuzz; do
        [ -x "$f" ] || continue
        name=$(basename "$f")
        corpus="$KQ_BUILD/fuzz-corpus/$name"; mkdir -p "$corpus"
        if "$f" -max_total_time="${KQ_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 "$corpus" >"$KQ_BUILD/$name.log" 2>&1; then
            echo "    $name: passed"; passed=$((passed + 1))
        else
            tail -n 30 "$KQ_BUILD/$name.log"; echo "    $name: FAILED"; failed=$((failed + 1))
        fi
    done
fi

echo "== cross build (32-bit Windows)"
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=ON >/dev/null \
    && cmake --build "$cross" -j"$jobs" >"$KQ_BUILD/cross-build.log" 2>&1 \
    || { tail -n 40 "$KQ_BUILD/cross-build.log"; echo "cross build failed"; failed=$((failed + 1)); }

if [ -d "$cross/bin" ]; then
    echo "== Wine tests"
    export KQ_BIN_DIR="$cross/bin"
    # shellcheck source=tools/wine-env.sh
    . tools/wine-env.sh
    trap kq_wine_down EXIT
    kq_wine_up
    (cd "$cross" && ctest --output-on-failure -L wine ${KQ_CTEST_ARGS:-}) >"$KQ_BUILD/wine-tests.log" 2>&1
    grep -E 'Test +#.*(\*\*\*[A-Za-z]|[ .]Not Run)|tests passed|tests failed' "$KQ_BUILD/wine-tests.log" | tail -n 60 || true
    count "$KQ_BUILD/wine-tests.log"
    echo "== release zip"
    if zip="$(tools/package.sh "$cross/bin" "$KQ_BUILD/package" 2>"$KQ_BUILD/package.log")"; then
        tools/check-package.sh "$zip" | tee "$KQ_BUILD/package-check.log"
        passed=$((passed + $(grep -c '^    package: .*: passed$' "$KQ_BUILD/package-check.log")))
        failed=$((failed + $(grep -c '^    package: .*: FAILED$' "$KQ_BUILD/package-check.log")))
    else
        cat "$KQ_BUILD/package.log"; echo "    package: building the zip: FAILED"; failed=$((failed + 1))
    fi
    if kq_canaries_intact; then
        passed=$((passed + 1))
    else
        echo "a canary at the root of the scratch drive is gone: some delete reached past its folder"
        failed=$((failed + 1))
    fi
    kq_wine_down
    trap - EXIT
fi

if [ "$skipped" -gt 0 ]; then
    echo "$passed passed, $failed failed, $skipped skipped"
else
    echo "$passed passed, $failed failed"
fi
[ "$failed" -eq 0 ]
