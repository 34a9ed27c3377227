# Shared by the benchmark cases (sourced by bench/run.sh).
#   fmxhost PLUGIN ARGS...   runs the host simulator under Wine (paths are Windows paths)
#   measure CMD...           best wall time of 3 runs into SECONDS, peak RSS (MB) into PEAK_MB
#   report NAME OURS PEER PEAK_MB
#   winpath UNIXPATH         the Windows form of a path under the scratch drive
fmxhost() {
    local plugin="$1"; shift
    wine 'D:\fmxhost.exe' "D:\\$plugin" "$@"
}

measure() {
    local best="" peak=0 s m
    local run=("$@")
    # /usr/bin/time runs programs only: the fmxhost function is spelled out.
    [ "$1" = fmxhost ] && run=(wine 'D:\fmxhost.exe' "D:\\$2" "${@:3}")
    for _ in 1 2 3; do
        /usr/bin/time -o "$BENCH_TMP/time" -f '%e %M' "${run[@]}" >/dev/null 2>"$BENCH_TMP/stderr" || true
        read -r s m < "$BENCH_TMP/time"
        if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    SECONDS_MEASURED=$best
    PEAK_MB=$((peak / 1024))
}

report() {
    local ratio
    ratio=$(awk "BEGIN{ if ($3 > 0) printf \"%.2f\", $2 / $3; else print \"n/a\" }")
    printf '%-44s ours %7.2f s   peer %7.2f s   ratio %5s   peak %5s MB\n' "$1" "$2" "$3" "$ratio" "$4"
}

winpath() {  # scratch-drive path of a file under $BENCH_DIR
    local rel="${1#"$KQ_SCRATCH"/}"
    printf 'S:\\%s' "${rel//\//\\}"
}
