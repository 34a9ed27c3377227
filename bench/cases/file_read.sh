# KQFile-File_Read of a 100 MB text file (the result printed raw) against one
# ReadFile of it plus one write to stdout, and cat. Peak memory is also given as a
# multiple of the file's size.
awk 'BEGIN { for (i = 0; i < 1048576; i++) printf "%07d line of text for the reader: some words, then more words, and then the end of the line, don\n", i }' \
    > "$BENCH_DIR/read.txt"
read_size=$(stat -c %s "$BENCH_DIR/read.txt")
# Checked once: the result is the file without its line feeds.
"${FMXHOST[@]}" 'D:\KQ_File.fmx' --raw KQFile-File_Read "$(winpath "$BENCH_DIR/read.txt")" > "$BENCH_TMP/read.out" 2>/dev/null
if ! tr -d '\n' < "$BENCH_DIR/read.txt" | cmp -s - "$BENCH_TMP/read.out"; then
    echo "file_read: KQFile-File_Read did not return the file's content"
else
    OURS=("${FMXHOST[@]}" 'D:\KQ_File.fmx' --raw KQFile-File_Read "$(winpath "$BENCH_DIR/read.txt")")
    FLOOR=(wine "$(floor floor_read)" "$(winpath "$BENCH_DIR/read.txt")")
    PEER=(cat "$BENCH_DIR/read.txt")
    compare "File_Read, $(mb "$read_size") MB file"
    awk "BEGIN { printf \"    File_Read peak memory: %.2f x the file\n\", $LAST_PEAK_OURS_KB * 1024 / $read_size }"
fi
rm -f "$BENCH_DIR/read.txt" "$BENCH_TMP/read.out"
