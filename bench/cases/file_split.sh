# File_Split of a 1 GB file into 100 MB parts against split -b of the same file:
# one read front to back, each part written sequentially.
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$BENCH_TMP/big.bin"
mkdir -p "$BENCH_DIR/ours" "$BENCH_DIR/peer"
part=$((100 * 1024 * 1024))
measure fmxhost KQ_File.fmx KQFile-File_Split \
    "$(winpath "$BENCH_TMP/big.bin")|$part|$(winpath "$BENCH_DIR/ours")"
ours=$SECONDS_MEASURED; peak=$PEAK_MB
if ! cat "$BENCH_DIR"/ours/big.bin.* | cmp -s - "$BENCH_TMP/big.bin" || [ ! -f "$BENCH_DIR/ours/big.bin.011" ]; then
    echo "file_split: KQFile-File_Split did not write the 11 parts (missing function?)"
else
    measure split -b "$part" -a 3 -d "$BENCH_TMP/big.bin" "$BENCH_DIR/peer/big.bin."
    report "1 GB into 100 MB parts, File_Split vs split" "$ours" "$SECONDS_MEASURED" "$peak"
fi
rm -rf "$BENCH_TMP/big.bin" "$BENCH_DIR/ours" "$BENCH_DIR/peer"
