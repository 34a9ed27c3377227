# A 10 MB argument through ReadParameterRest (KQFile-File_Create) against cp of the
# same bytes: reading parameters and writing files stays linear in the size.
head -c $((10 * 1024 * 1024)) /dev/urandom | tr -d '|' > "$BENCH_TMP/content.bin"
{ printf '%s|' "$(winpath "$BENCH_DIR/created.bin")"; cat "$BENCH_TMP/content.bin"; } > "$BENCH_TMP/arg.bin"
measure fmxhost KQ_File.fmx KQFile-File_Create --arg-file "$(winpath "$BENCH_TMP/arg.bin")"
ours=$SECONDS_MEASURED; peak=$PEAK_MB
if ! cmp -s "$BENCH_TMP/content.bin" "$BENCH_DIR/created.bin"; then
    echo "parameter_rest: KQFile-File_Create did not write the content (missing function?)"
else
    measure cp "$BENCH_TMP/content.bin" "$BENCH_DIR/copied.bin"
    report "10 MB argument, File_Create vs cp" "$ours" "$SECONDS_MEASURED" "$peak"
fi
