# Shared by the benchmark cases (sourced by bench/run.sh).
#   fmxhost PLUGIN ARGS...   runs the host simulator under Wine (paths are Windows paths)
#   measure CMD...           best wall time of 3 runs into SECONDS, peak RSS (MB) into PEAK_MB
#   report NAME OURS PEER PEAK_MB
#   winpath UNIXPATH         the Windows form of a path under the scratch drive
fmxhost() {
    local plugin="$1"; shift
    wine 'D:\fmxhost.exe' "D:\\$plugin" "$@"
}
export -f fmxhost  # measure runs its command through bash, so functions work too

measure() {
    # Wall time from the shell's microsecond clock (best of 3); peak RSS from time(1).
    local best="" peak=0 start end s m
    for _ in 1 2 3; do
        start=$EPOCHREALTIME
        /usr/bin/time -o "$BENCH_TMP/time" -f '%M' bash -c '"$@"' bash "$@" >/dev/null 2>"$BENCH_TMP/stderr" || true
        end=$EPOCHREALTIME
        s=$(awk "BEGIN{printf \"%.4f\", $end - $start}")
        read -r m < "$BENCH_TMP/time"
        if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    SECONDS_MEASURED=$best
    PEAK_MB=$((peak / 1024))
}

report() {
    local ratio
    ratio=$(awk "BEGIN{ if ($3 > 0) printf \"%.2f\", $2 / $3; else print \"n/a\" }")
    printf '%-44s ours %7.3f s   peer %7.3f s   ratio %6s   peak %5s MB\n' "$1" "$2" "$3" "$ratio" "$4"
}

winpath() {  # scratch-drive path of a file under $BENCH_DIR
    local rel="${1#"$KQ_SCRATCH"/}"
    printf 'S:\\%s' "${rel//\//\\}"
}
