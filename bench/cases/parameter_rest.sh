# A large argument through the parameter reader (KQFile-File_Create writes it to a
# file) against reading the same bytes and writing them to a file, and cp. The size
# in the label is what the plug-in receives.
# Bytes 0x00-0x7F without "|" (the host-to-ANSI table leaves them unchanged), from
# 10 MB of random bytes: about 5 MB remain.
head -c $((10 * 1024 * 1024)) /dev/urandom | LC_ALL=C tr -d '|\200-\377' > "$BENCH_TMP/content.bin" || true
{ printf '%s|' "$(winpath "$BENCH_DIR/created.bin")"; cat "$BENCH_TMP/content.bin"; } > "$BENCH_TMP/arg.bin"
"${FMXHOST[@]}" 'D:\KQ_File.fmx' KQFile-File_Create --arg-file "$(winpath "$BENCH_TMP/arg.bin")" >/dev/null 2>&1 || true
if ! cmp -s "$BENCH_TMP/content.bin" "$BENCH_DIR/created.bin"; then
    echo "parameter_rest: KQFile-File_Create did not write the content"
else
    OURS=("${FMXHOST[@]}" 'D:\KQ_File.fmx' KQFile-File_Create --arg-file "$(winpath "$BENCH_TMP/arg.bin")")
    FLOOR=(wine "$(floor floor_read)" "$(winpath "$BENCH_TMP/content.bin")")
    PEER=(cp "$BENCH_TMP/content.bin" "$BENCH_DIR/copied.bin")
    OUT="$BENCH_DIR/floor-out.bin"
    compare "File_Create, $(mb "$(stat -c %s "$BENCH_TMP/arg.bin")") MB argument"
fi
rm -f "$BENCH_TMP/content.bin" "$BENCH_TMP/arg.bin" "$BENCH_DIR/created.bin" "$BENCH_DIR/copied.bin" "$BENCH_DIR/floor-out.bin"
