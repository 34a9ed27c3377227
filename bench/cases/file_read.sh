# KQFile-File_Read of a 100 MB text file against cat of the same file, and the
# peak memory of the host simulator (aim: at most about three times the file).
mb=100
awk 'BEGIN { for (i = 0; i < 1048576 * '"$mb"' / 100; i++) printf "%07d line of text for the reader: some words, then more words, and then the end of the line, don\n", i }' \
    > "$BENCH_DIR/read.txt"
read_size=$(stat -c %s "$BENCH_DIR/read.txt")
# Checked once: the result is the file without its line feeds.
fmxhost KQ_File.fmx --raw KQFile-File_Read "$(winpath "$BENCH_DIR/read.txt")" > "$BENCH_TMP/read.out" 2>/dev/null
if ! tr -d '\n' < "$BENCH_DIR/read.txt" | cmp -s - "$BENCH_TMP/read.out"; then
    echo "file_read: KQFile-File_Read did not return the file's content"
else
    measure fmxhost KQ_File.fmx --raw KQFile-File_Read "$(winpath "$BENCH_DIR/read.txt")"
    ours=$SECONDS_MEASURED; peak=$PEAK_MB
    measure cat "$BENCH_DIR/read.txt"
    report "$((read_size / 1048576)) MB file, File_Read vs cat" "$ours" "$SECONDS_MEASURED" "$peak"
    # What any call costs: Wine and the host simulator starting, a 1-byte file.
    printf x > "$BENCH_DIR/one.txt"
    measure fmxhost KQ_File.fmx --raw KQFile-File_Read "$(winpath "$BENCH_DIR/one.txt")"
    printf '%-44s %.2f s of the time above\n' "start-up cost (File_Read of 1 byte)" "$SECONDS_MEASURED"
    awk "BEGIN { printf \"%-44s peak %d MB = %.2f x the file\n\", \"File_Read memory\", $peak, $peak * 1048576 / $read_size }"
fi
rm -f "$BENCH_DIR/read.txt" "$BENCH_TMP/read.out"
