# Shared by the benchmark cases (sourced by bench/run.sh).
#
# A case fills up to three commands, as arrays, and calls compare:
#   OURS=(...)    the plug-in call through fmxhost under Wine
#   FLOOR=(...)   a minimal Windows program (bench/floors) doing the bare work under
#                 the same Wine; empty when there is none
#   PEER=(...)    a Linux command doing the same work; empty when there is none
#   SETUP=fn      run before every single run, untimed (fresh copies); optional
#   OUT=path      where every run's stdout goes (default /dev/null)
#   compare LABEL
# With BENCH_BASELINE (a folder with another build's fmxhost.exe and plug-ins,
# mapped to drive E:), OURS also runs from that build as a fourth command, BEFORE,
# in the same rounds: today's figures beside the changed ones.
# The commands run interleaved (ours, floor, peer, ours, floor, peer, ...) for
# BENCH_ROUNDS rounds (default 7, at least 5): each round meets the machine in the same state,
# and the medians are compared. Peak memory is the largest resident size of any
# run of that command.
#   FMXHOST              the host simulator's command line under Wine (an array),
#                        quiet (--quiet-host): the host's own churn is not measured
#   floor NAME           the Windows path of a floor program
#   winpath UNIXPATH     the Windows form of a path under the scratch drive
BENCH_ROUNDS=${BENCH_ROUNDS:-7}
[ "$BENCH_ROUNDS" -ge 5 ] || BENCH_ROUNDS=5

# A quiet host: no heap churn or moving handles of its own in the figures.
FMXHOST=(wine 'D:\fmxhost.exe' --quiet-host)
floor() { printf 'D:\\%s.exe' "$1"; }

winpath() {  # scratch-drive path of a file under $KQ_SCRATCH
    local rel="${1#"$KQ_SCRATCH"/}"
    printf 'S:\\%s' "${rel//\//\\}"
}

# One timed run of "$@": wall time (s) into RUN_SECONDS, peak RSS (KB) into RUN_KB.
run_once() {
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -o "$BENCH_TMP/time" -f '%M' "$@" >"${OUT:-/dev/null}" 2>"$BENCH_TMP/stderr" || true
    end=$EPOCHREALTIME
    RUN_SECONDS=$(awk "BEGIN{printf \"%.4f\", $end - $start}")
    RUN_KB=$(tail -n1 "$BENCH_TMP/time")
}

median() {  # of the numbers on stdin, separated by blanks; empty for none
    tr -s ' ' '\n' | sed '/^$/d' | sort -g |
        awk '{v[NR] = $1} END {if (!NR) exit; if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR/2] + v[NR/2 + 1]) / 2}'
}

ratio() { [ -n "$1" ] && [ -n "$2" ] && awk "BEGIN{ if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"n/a\" }" || echo "-"; }

compare() {
    local label="$1" r which
    # What earlier cases wrote reaches the disk first, not during these runs.
    sync
    local -A times=() peak=([ours]=0 [floor]=0 [peer]=0 [before]=0)
    BEFORE=()
    if [ -n "${BENCH_BASELINE:-}" ] && [ "${OURS[1]:-}" = "${FMXHOST[1]}" ]; then
        local word
        for word in "${OURS[@]}"; do
            # A baseline from before --quiet-host has no busy host to quieten.
            [ "$word" = --quiet-host ] && [ -z "${BASELINE_QUIET:-}" ] && continue
            BEFORE+=("${word/#D:\\/E:\\}")
        done
    fi
    for ((r = 0; r < BENCH_ROUNDS; r++)); do
        for which in before ours floor peer; do
            local command=()
            eval "command=(\"\${${which^^}[@]}\")"
            [ ${#command[@]} -gt 0 ] || continue
            [ -z "${SETUP:-}" ] || "$SETUP"
            run_once "${command[@]}"
            times[$which]+="$RUN_SECONDS "
            [ "$RUN_KB" -gt "${peak[$which]}" ] && peak[$which]=$RUN_KB
        done
    done
    local ours floor peer before
    before=$(median <<<"${times[before]:-}")
    ours=$(median <<<"${times[ours]:-}")
    floor=$(median <<<"${times[floor]:-}")
    peer=$(median <<<"${times[peer]:-}")
    printf '%-46s %8s %8s %8s %9s %9s %8s %8s\n' "$label" "${ours:--}" "${floor:--}" "${peer:--}" \
        "$(ratio "$ours" "$floor")" "$(ratio "$ours" "$peer")" \
        "$((peak[ours] / 1024))" "$( [ ${#FLOOR[@]} -gt 0 ] && echo $((peak[floor] / 1024)) || echo -)"
    if [ -n "$before" ]; then
        printf '%-46s %8s %8s %8s %9s %9s %8s\n' "    the same, baseline build" "$before" "" "" \
            "$(ratio "$before" "$floor")" "$(ratio "$before" "$peer")" "$((peak[before] / 1024))"
    fi
    OURS=() FLOOR=() PEER=() SETUP="" OUT=""
    LAST_OURS=$ours LAST_FLOOR=$floor LAST_PEAK_OURS_KB=${peak[ours]}
}

header() {
    printf '%-46s %8s %8s %8s %9s %9s %8s %8s\n' "case (medians of $BENCH_ROUNDS interleaved rounds)" \
        "ours s" "floor s" "peer s" "ours/flr" "ours/peer" "ours MB" "flr MB"
}

mb() { awk "BEGIN{printf \"%.1f\", $1 / 1048576}"; }
