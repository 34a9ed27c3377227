# KQURL-Get of a 50 MB response from a loopback server against curl -o of the same
# address in the same run; KQURL-ReadUrl of 50 MB against curl to stdout, and
# ReadUrl at 10 MB against 50 MB: both stay linear in the size.
url_python=/usr/bin/python3
[ -x "$url_python" ] || url_python=python3
url_root="$BENCH_DIR/www"
mkdir -p "$url_root"
head -c $((50 * 1024 * 1024)) /dev/urandom > "$url_root/50mb.bin"
# Text without zero bytes for ReadUrl (the result is text).
head -c 40000000 /dev/urandom > "$BENCH_TMP/random.bin"
base64 -w 76 "$BENCH_TMP/random.bin" > "$url_root/50mb.txt"
truncate -s $((50 * 1024 * 1024)) "$url_root/50mb.txt"
rm -f "$BENCH_TMP/random.bin"
head -c $((10 * 1024 * 1024)) "$url_root/50mb.txt" > "$url_root/10mb.txt"
url_port=$("$url_python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$url_python" -m http.server --bind 127.0.0.1 --directory "$url_root" "$url_port" >/dev/null 2>&1 &
url_server=$!
for _ in $(seq 100); do
    curl -s --noproxy '*' -o /dev/null "http://127.0.0.1:$url_port/10mb.txt" && break
    sleep 0.1
done
url_base="http://127.0.0.1:$url_port"

measure fmxhost KQ_URL.fmx KQURL-Get "$url_base/50mb.bin|$(winpath "$BENCH_DIR/get.bin")"
ours=$SECONDS_MEASURED; peak=$PEAK_MB
if ! cmp -s "$url_root/50mb.bin" "$BENCH_DIR/get.bin"; then
    echo "url_get: KQURL-Get did not store the 50 MB response"
else
    measure curl -s --noproxy '*' -o "$BENCH_DIR/curl.bin" "$url_base/50mb.bin"
    report "50 MB KQURL-Get vs curl -o" "$ours" "$SECONDS_MEASURED" "$peak"
fi

fmxhost KQ_URL.fmx --raw KQURL-ReadUrl "$url_base/10mb.txt" > "$BENCH_TMP/read10.txt" 2>/dev/null || true
if ! cmp -s <(tr -d '\n' < "$url_root/10mb.txt") "$BENCH_TMP/read10.txt"; then
    echo "url_get: KQURL-ReadUrl did not return the 10 MB content"
else
    measure fmxhost KQ_URL.fmx --raw KQURL-ReadUrl "$url_base/10mb.txt"
    read10=$SECONDS_MEASURED
    measure fmxhost KQ_URL.fmx --raw KQURL-ReadUrl "$url_base/50mb.txt"
    read50=$SECONDS_MEASURED; peak=$PEAK_MB
    measure curl -s --noproxy '*' "$url_base/50mb.txt"
    report "50 MB KQURL-ReadUrl vs curl to stdout" "$read50" "$SECONDS_MEASURED" "$peak"
    report "ReadUrl 50 MB vs 10 MB (5.00 = linear)" "$read50" "$read10" "$peak"
fi
kill "$url_server" 2>/dev/null || true
wait "$url_server" 2>/dev/null || true
rm -rf "$url_root" "$BENCH_DIR/get.bin" "$BENCH_DIR/curl.bin"
