# File_Split of a 1 GB file into 100 MB parts against split -b (no floor program:
# a 32-bit process cannot hold the file, and the work is the peer's work).
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$BENCH_TMP/big.bin"
part=$((100 * 1024 * 1024))
fresh_split() { rm -rf "$BENCH_DIR/ours" "$BENCH_DIR/peer"; mkdir -p "$BENCH_DIR/ours" "$BENCH_DIR/peer"; }
fresh_split
"${FMXHOST[@]}" 'D:\KQ_File.fmx' KQFile-File_Split "$(winpath "$BENCH_TMP/big.bin")|$part|$(winpath "$BENCH_DIR/ours")" >/dev/null 2>&1 || true
if ! cat "$BENCH_DIR"/ours/big.bin.* | cmp -s - "$BENCH_TMP/big.bin" || [ ! -f "$BENCH_DIR/ours/big.bin.011" ]; then
    echo "file_split: KQFile-File_Split did not write the 11 parts"
else
    OURS=("${FMXHOST[@]}" 'D:\KQ_File.fmx' KQFile-File_Split "$(winpath "$BENCH_TMP/big.bin")|$part|$(winpath "$BENCH_DIR/ours")")
    PEER=(split -b "$part" -a 3 -d "$BENCH_TMP/big.bin" "$BENCH_DIR/peer/big.bin.")
    SETUP=fresh_split
    compare "File_Split, 1024 MB file into 100 MB parts"
fi
rm -rf "$BENCH_TMP/big.bin" "$BENCH_DIR/ours" "$BENCH_DIR/peer"
