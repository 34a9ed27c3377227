# KQURL-Get of a 50 MB response over https from a loopback TLS server against
# curl -o --cacert of the same address in the same run; peak memory. The server's
# certificate comes from the tests' own authority, trusted in the test prefix only
# (as the TLS tests do it: tests/wine/support/with_tls_servers.sh).
https_python=/usr/bin/python3
[ -x "$https_python" ] || https_python=python3
https_ca="$KQ_SCRATCH/tls/ca"
https_trust="$root/build/cross/bin/trust_test_ca.exe"
if [ ! -f "$https_trust" ]; then
    echo "url_https: build/cross/bin/trust_test_ca.exe is missing (build the tests first): skipped"
else
    [ -f "$https_ca/ca.der" ] || "$root/tools/make-test-ca.sh" "$https_ca"
    cp "$https_trust" "$BENCH_TMP/trust_test_ca.exe"
    wine "$(winpath "$BENCH_TMP/trust_test_ca.exe")" 'S:\tls\ca\ca.der' >/dev/null 2>&1
    https_root="$BENCH_DIR/www-tls"
    mkdir -p "$https_root"
    head -c $((50 * 1024 * 1024)) /dev/urandom > "$https_root/50mb.bin"
    https_port=$("$https_python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "$https_python" - "$https_root" "$https_port" "$https_ca" >/dev/null 2>&1 <<'PY' &
import functools, http.server, ssl, sys
root, port, ca = sys.argv[1], int(sys.argv[2]), sys.argv[3]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(ca + "/good.pem", ca + "/good.key")
server.socket = context.wrap_socket(server.socket, server_side=True)
server.timeout = 600
server.serve_forever()
PY
    https_server=$!
    https_base="https://localhost:$https_port"
    for _ in $(seq 100); do
        curl -s --noproxy '*' --cacert "$https_ca/ca.pem" -o /dev/null "$https_base/" && break
        sleep 0.1
    done
    "${FMXHOST[@]}" 'D:\KQ_URL.fmx' KQURL-Get "$https_base/50mb.bin|$(winpath "$BENCH_DIR/get-tls.bin")" >/dev/null 2>&1 || true
    if ! cmp -s "$https_root/50mb.bin" "$BENCH_DIR/get-tls.bin"; then
        echo "url_https: KQURL-Get did not store the 50 MB response"
    else
        OURS=("${FMXHOST[@]}" 'D:\KQ_URL.fmx' KQURL-Get "$https_base/50mb.bin|$(winpath "$BENCH_DIR/get-tls.bin")")
        FLOOR=(wine "$(floor floor_download)" get-flushed "$https_base/50mb.bin" "$(winpath "$BENCH_DIR/floor-tls.bin")")
        PEER=(curl -s --noproxy '*' --cacert "$https_ca/ca.pem" -o "$BENCH_DIR/curl-tls.bin" "$https_base/50mb.bin")
        compare "KQURL-Get over https, 50.0 MB response into a file"
    fi
    kill "$https_server" 2>/dev/null || true
    wait "$https_server" 2>/dev/null || true
    rm -rf "$https_root" "$BENCH_DIR/get-tls.bin" "$BENCH_DIR/floor-tls.bin" "$BENCH_DIR/curl-tls.bin"
fi
