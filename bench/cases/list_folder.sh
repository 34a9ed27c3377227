# List_Files_and_Folders of folders with 10,000 and 100,000 entries against ls -f
# of the same folders. The listing grows linearly with the number of entries: ten
# times the entries take about ten times the time above Wine's start-up (about
# 0.15 s, the time of an empty folder, printed first).
list_entries() {  # NAME COUNT
    mkdir -p "$BENCH_DIR/$1"
    if [ "$2" -gt 0 ]; then (cd "$BENCH_DIR/$1" && seq -f 'entry-%06g.txt' 1 "$2" | xargs touch); fi
    measure fmxhost KQ_File.fmx KQFile-List_Files_and_Folders "$(winpath "$BENCH_DIR/$1")\\*|1|"
    local ours=$SECONDS_MEASURED peak=$PEAK_MB lines
    lines=$(fmxhost KQ_File.fmx KQFile-List_Files_and_Folders "$(winpath "$BENCH_DIR/$1")\\*|1|" 2>/dev/null \
            | tr '\r' '\n' | grep -c '^entry-' || true)
    if [ "$lines" -ne "$2" ]; then
        echo "list_folder: KQFile-List_Files_and_Folders listed $lines of $2 entries (missing function?)"
    else
        measure ls -f "$BENCH_DIR/$1"
        report "$2 entries, List_Files_and_Folders vs ls -f" "$ours" "$SECONDS_MEASURED" "$peak"
    fi
    rm -rf "${BENCH_DIR:?}/$1"
}
list_entries empty 0
list_entries ten-thousand 10000
list_entries hundred-thousand 100000
