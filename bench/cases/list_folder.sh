# List_Files_and_Folders of a folder of 100,000 entries against FindFirstFileA and
# FindNextFileA over it, and ls -f.
mkdir -p "$BENCH_DIR/listed"
(cd "$BENCH_DIR/listed" && seq -f 'entry-%06g.txt' 1 100000 | xargs touch)
pattern="$(winpath "$BENCH_DIR/listed")\\*"
lines=$("${FMXHOST[@]}" 'D:\KQ_File.fmx' KQFile-List_Files_and_Folders "$pattern|1|" 2>/dev/null \
        | tr '\r' '\n' | grep -c '^entry-' || true)
if [ "$lines" -ne 100000 ]; then
    echo "list_folder: KQFile-List_Files_and_Folders listed $lines of 100000 entries"
else
    OURS=("${FMXHOST[@]}" 'D:\KQ_File.fmx' KQFile-List_Files_and_Folders "$pattern|1|")
    FLOOR=(wine "$(floor floor_list)" "$pattern")
    PEER=(ls -f "$BENCH_DIR/listed")
    compare "List_Files_and_Folders, 100000 entries"
fi
rm -rf "$BENCH_DIR/listed"
