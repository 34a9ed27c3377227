# KQURL-Get of a 50 MB response from a loopback server into a file, and
# KQURL-ReadUrl of 50 MB of text (the result printed raw), against WinINet with the
# same flags in a minimal program, and curl.
url_python=/usr/bin/python3
[ -x "$url_python" ] || url_python=python3
url_root="$BENCH_DIR/www"
mkdir -p "$url_root"
head -c $((50 * 1024 * 1024)) /dev/urandom > "$url_root/50mb.bin"
# Text without zero bytes for ReadUrl (the result is text).
head -c 40000000 /dev/urandom | base64 -w 76 > "$url_root/50mb.txt"
truncate -s $((50 * 1024 * 1024)) "$url_root/50mb.txt"
url_port=$("$url_python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$url_python" -m http.server --bind 127.0.0.1 --directory "$url_root" "$url_port" >/dev/null 2>&1 &
url_server=$!
for _ in $(seq 100); do
    curl -s --noproxy '*' -o /dev/null "http://127.0.0.1:$url_port/50mb.txt" && break
    sleep 0.1
done
url_base="http://127.0.0.1:$url_port"

"${FMXHOST[@]}" 'D:\KQ_URL.fmx' KQURL-Get "$url_base/50mb.bin|$(winpath "$BENCH_DIR/get.bin")" >/dev/null 2>&1 || true
if ! cmp -s "$url_root/50mb.bin" "$BENCH_DIR/get.bin"; then
    echo "url_get: KQURL-Get did not store the 50 MB response"
else
    OURS=("${FMXHOST[@]}" 'D:\KQ_URL.fmx' KQURL-Get "$url_base/50mb.bin|$(winpath "$BENCH_DIR/get.bin")")
    FLOOR=(wine "$(floor floor_download)" get "$url_base/50mb.bin" "$(winpath "$BENCH_DIR/floor.bin")")
    PEER=(curl -s --noproxy '*' -o "$BENCH_DIR/curl.bin" "$url_base/50mb.bin")
    compare "KQURL-Get, 50.0 MB response into a file"
    # What writing the Internet cache costs the bare download (the floor with the
    # flags of KQURL-Get today).
    OURS=(wine "$(floor floor_download)" get-cached "$url_base/50mb.bin" "$(winpath "$BENCH_DIR/floor.bin")")
    FLOOR=(wine "$(floor floor_download)" get "$url_base/50mb.bin" "$(winpath "$BENCH_DIR/floor.bin")")
    compare "    floor with the cache written / without"
    # Get flushes the download to the disk before it replaces the output file: the
    # floor that does the same.
    OURS=("${FMXHOST[@]}" 'D:\KQ_URL.fmx' KQURL-Get "$url_base/50mb.bin|$(winpath "$BENCH_DIR/get.bin")")
    FLOOR=(wine "$(floor floor_download)" get-flushed "$url_base/50mb.bin" "$(winpath "$BENCH_DIR/floor.bin")")
    compare "    KQURL-Get against a floor that flushes too"
fi

"${FMXHOST[@]}" 'D:\KQ_URL.fmx' --raw KQURL-ReadUrl "$url_base/50mb.txt" > "$BENCH_TMP/read.txt" 2>/dev/null || true
if ! cmp -s <(tr -d '\n' < "$url_root/50mb.txt") "$BENCH_TMP/read.txt"; then
    echo "url_get: KQURL-ReadUrl did not return the 50 MB content"
else
    OURS=("${FMXHOST[@]}" 'D:\KQ_URL.fmx' --raw KQURL-ReadUrl "$url_base/50mb.txt")
    FLOOR=(wine "$(floor floor_download)" read "$url_base/50mb.txt")
    PEER=(curl -s --noproxy '*' "$url_base/50mb.txt")
    compare "KQURL-ReadUrl, 50.0 MB response as the result"
fi
kill "$url_server" 2>/dev/null || true
wait "$url_server" 2>/dev/null || true
rm -rf "$url_root" "$BENCH_DIR/get.bin" "$BENCH_DIR/floor.bin" "$BENCH_DIR/curl.bin" "$BENCH_TMP/read.txt"
