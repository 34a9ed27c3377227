# KQFile-File_Replace on a 100 MB file with a match every 100 bytes against a read
# and a write of the whole file, and sed -i 's/.../.../g'. Every run starts from a
# fresh copy (untimed). Ours also flushes the file to disk before the swap.
awk 'BEGIN { for (i = 0; i < 1048576; i++) printf "%07d some text before the needle and some text after it, then more and more text to fill the row\n", i }' \
    > "$BENCH_TMP/replace.orig"
replace_size=$(stat -c %s "$BENCH_TMP/replace.orig")
fresh_replace() { cp "$BENCH_TMP/replace.orig" "$BENCH_DIR/replace.txt"; }
fresh_replace
count=$("${FMXHOST[@]}" 'D:\KQ_File.fmx' KQFile-File_Replace "$(winpath "$BENCH_DIR/replace.txt")|needle|pinned" 2>/dev/null)
cp "$BENCH_DIR/replace.txt" "$BENCH_TMP/replace.ours"
fresh_replace; sed -i 's/needle/pinned/g' "$BENCH_DIR/replace.txt"
if [ "$count" != "$((replace_size / 100))" ] || ! cmp -s "$BENCH_TMP/replace.ours" "$BENCH_DIR/replace.txt"; then
    echo "file_replace: KQFile-File_Replace and sed disagree (count $count)"
else
    OURS=("${FMXHOST[@]}" 'D:\KQ_File.fmx' KQFile-File_Replace "$(winpath "$BENCH_DIR/replace.txt")|needle|pinned")
    FLOOR=(wine "$(floor floor_read)" "$(winpath "$BENCH_DIR/replace.txt")")
    PEER=(sed -i 's/needle/pinned/g' "$BENCH_DIR/replace.txt")
    SETUP=fresh_replace OUT="$BENCH_DIR/floor-out.bin"
    compare "File_Replace, $(mb "$replace_size") MB, a match per 100 B"
fi
rm -f "$BENCH_TMP/replace.orig" "$BENCH_TMP/replace.ours" "$BENCH_DIR/replace.txt" "$BENCH_DIR/floor-out.bin"
