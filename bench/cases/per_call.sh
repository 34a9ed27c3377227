# Per-call latency without process start: the host simulator calls one function N
# times in one process (fmxhost --repeat N --time: the calls' own time on stderr,
# on the line before the last), against N rounds of FindFirstFileA and FindClose in
# one process. Seconds per call.
per_call_n=${BENCH_PER_CALL_N:-2000}
if ! "${FMXHOST[@]}" --help 2>/dev/null | grep -q -- '--repeat'; then
    echo "per_call: skipped, this fmxhost has no --repeat/--time"
else
    printf x > "$BENCH_DIR/exists.txt"
    target=$(winpath "$BENCH_DIR/exists.txt")
    # The number on the line before the last on stderr, over N.
    per_call() {
        local times="" floor_times="" t r
        for ((r = 0; r < BENCH_ROUNDS; r++)); do
            "${FMXHOST[@]}" "$@" >/dev/null 2>"$BENCH_TMP/stderr" || true
            t=$(tail -n2 "$BENCH_TMP/stderr" | head -n1 | grep -o '[0-9][0-9.e+-]*' | head -n1)
            times+="$(awk "BEGIN{printf \"%.9f\", $t / $per_call_n}") "
            wine "$(floor floor_exist)" "$per_call_n" "$target" >/dev/null 2>"$BENCH_TMP/stderr" || true
            t=$(grep -o '[0-9][0-9.e+-]*' "$BENCH_TMP/stderr" | head -n1)
            floor_times+="$(awk "BEGIN{printf \"%.9f\", $t / $per_call_n}") "
        done
        PER_CALL=$(median <<<"$times") PER_CALL_FLOOR=$(median <<<"$floor_times")
    }
    for call in "KQ_File.fmx KQFile-File_Exist $target" "KQ_File.fmx KQFile-File_Info $target|1" \
                "KQ_File.fmx KQFile-Version"; do
        read -r plugin function argument <<<"$call"
        per_call "D:\\$plugin" --repeat "$per_call_n" --time "$function" ${argument:+"$argument"}
        printf '%-46s %8.6f %8.6f %8s %9s\n' "$function per call (x$per_call_n)" "$PER_CALL" "$PER_CALL_FLOOR" - \
            "$(ratio "$PER_CALL" "$PER_CALL_FLOOR")"
    done
    rm -f "$BENCH_DIR/exists.txt"
fi
