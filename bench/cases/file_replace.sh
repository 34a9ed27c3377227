# KQFile-File_Replace on a 100 MB file with a match every 100 bytes against
# sed -i 's/…/…/g' on the same bytes (aim: no slower than sed). Both rewrite the
# file through a temporary file; ours also flushes it to disk before the swap.
mb=100
awk 'BEGIN { for (i = 0; i < 1048576 * '"$mb"' / 100; i++) printf "%07d some text before the needle and some text after it, then more and more text to fill the row\n", i }' \
    > "$BENCH_TMP/replace.orig"
replace_size=$(stat -c %s "$BENCH_TMP/replace.orig")

# Best wall time of 3 runs of CMD..., each on a fresh copy of the original; peak RSS.
measure_fresh() {
    local best="" peak=0 s m
    for _ in 1 2 3; do
        cp "$BENCH_TMP/replace.orig" "$BENCH_DIR/replace.txt"
        /usr/bin/time -o "$BENCH_TMP/time" -f '%e %M' bash -c '"$@"' bash "$@" >/dev/null 2>"$BENCH_TMP/stderr" || true
        read -r s m < "$BENCH_TMP/time"
        if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    SECONDS_MEASURED=$best
    PEAK_MB=$((peak / 1024))
}

measure_fresh fmxhost KQ_File.fmx KQFile-File_Replace "$(winpath "$BENCH_DIR/replace.txt")|needle|pinned"
ours=$SECONDS_MEASURED; peak=$PEAK_MB
cp "$BENCH_DIR/replace.txt" "$BENCH_TMP/replace.ours"
count=$(cp "$BENCH_TMP/replace.orig" "$BENCH_DIR/replace.txt" &&
        fmxhost KQ_File.fmx KQFile-File_Replace "$(winpath "$BENCH_DIR/replace.txt")|needle|pinned" 2>/dev/null)
measure_fresh sed -i 's/needle/pinned/g' "$BENCH_DIR/replace.txt"
if [ "$count" != "$((replace_size / 100))" ] || ! cmp -s "$BENCH_TMP/replace.ours" "$BENCH_DIR/replace.txt"; then
    echo "file_replace: KQFile-File_Replace and sed disagree (count $count)"
else
    report "$((replace_size / 1048576)) MB, a match per 100 B, File_Replace vs sed" "$ours" "$SECONDS_MEASURED" "$peak"
fi
rm -f "$BENCH_TMP/replace.orig" "$BENCH_TMP/replace.ours" "$BENCH_DIR/replace.txt"
