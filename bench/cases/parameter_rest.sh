# A 10 MB argument through ReadParameterRest (KQFile-File_Create) against cp of the
# same bytes, and the same at 40 MB: reading parameters and writing files stays
# linear in the size (the 40 MB time is about four times the 10 MB time less the
# fixed start of a Wine process).
for mb in 10 40; do
    # Bytes 0x00-0x7F without "|": the host-to-ANSI table leaves them unchanged.
    head -c $((mb * 1024 * 1024)) /dev/urandom | LC_ALL=C tr -d '|\200-\377' > "$BENCH_TMP/content.bin" || true
    { printf '%s|' "$(winpath "$BENCH_DIR/created.bin")"; cat "$BENCH_TMP/content.bin"; } > "$BENCH_TMP/arg.bin"
    measure fmxhost KQ_File.fmx KQFile-File_Create --arg-file "$(winpath "$BENCH_TMP/arg.bin")"
    ours=$SECONDS_MEASURED; peak=$PEAK_MB
    if ! cmp -s "$BENCH_TMP/content.bin" "$BENCH_DIR/created.bin"; then
        echo "parameter_rest: KQFile-File_Create did not write the content"
        continue
    fi
    measure cp "$BENCH_TMP/content.bin" "$BENCH_DIR/copied.bin"
    report "$mb MB argument, File_Create vs cp" "$ours" "$SECONDS_MEASURED" "$peak"
    measure fmxhost KQ_File.fmx KQFile-Version
    echo "    (a Wine process with the plug-in and no work: $SECONDS_MEASURED s)"
done
