# Per-call latency without process start: the host simulator calls one function N
# times in one process (fmxhost --repeat N --time prints on stderr, before the last
# line, 'time: T s for N calls, T/N s each'), against N rounds of FindFirstFileA and
# FindClose in one process (its stderr: 'time: T s'). Seconds per call.
per_call_n=${BENCH_PER_CALL_N:-2000}
if ! "${FMXHOST[@]}" --help 2>/dev/null | grep -q -- '--repeat'; then
    echo "per_call: skipped, this fmxhost has no --repeat/--time"
else
    # A folder of its own: how many entries share it changes what a lookup costs.
    mkdir -p "$BENCH_DIR/per_call"
    printf x > "$BENCH_DIR/per_call/exists.txt"
    target=$(winpath "$BENCH_DIR/per_call/exists.txt")
    # T from the 'time: T s ...' line on stderr, over N; nothing when there is none.
    seconds_each() {
        tr -d '\r' <"$BENCH_TMP/stderr" |
            awk -v n="$per_call_n" '$1 == "time:" && $3 == "s" {printf "%.9f", $2 / n; exit}'
    }
    per_call() {
        local times="" floor_times="" r
        for ((r = 0; r < BENCH_ROUNDS; r++)); do
            "${FMXHOST[@]}" "$@" >/dev/null 2>"$BENCH_TMP/stderr" || true
            times+="$(seconds_each) "
            wine "$(floor floor_exist)" "$per_call_n" "$target" >/dev/null 2>"$BENCH_TMP/stderr" || true
            floor_times+="$(seconds_each) "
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
    rm -rf "$BENCH_DIR/per_call"
fi
