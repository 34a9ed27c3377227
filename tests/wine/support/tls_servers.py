#!/usr/bin/env python3
"""TLS front ends for the URL tests: four listeners on 127.0.0.1, one per
certificate of tools/make-test-ca.sh (good, expired, wronghost, untrusted).
Each connection is decrypted and passed on, byte for byte both ways, to the
plain loopback server whose port the test wrote into CONTROL/backend last, so
that the test's own server records the exact request bytes and scripts the
answer. A close of either side is passed on as a close (close_notify towards
the client), a reset of the plain server as a reset.

    tls_servers.py CERTS CONTROL LIFETIME_SECONDS

Writes CONTROL/ports ("name port" lines) once every listener is up. Exits by
itself after LIFETIME_SECONDS; every connection is bounded by it too.
"""
import os
import select
import socket
import ssl
import struct
import sys
import threading
import time

NAMES = ("good", "expired", "wronghost", "untrusted")


def backend_port(control):
    with open(os.path.join(control, "backend")) as f:
        return int(f.read().strip())


def reset(sock):
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    sock.close()


def pump(tls, backend, deadline):
    client_done = backend_done = False
    while not (client_done and backend_done) and time.monotonic() < deadline:
        if not client_done and tls.pending():
            ready = [tls]
        else:
            watched = [s for s, done in ((tls, client_done), (backend, backend_done)) if not done]
            ready, _, _ = select.select(watched, [], [], 0.5)
        for sock in ready:
            if sock is tls:
                try:
                    data = tls.recv(65536)
                except (ssl.SSLError, OSError):
                    data = b""
                if data:
                    backend.sendall(data)
                else:
                    client_done = True
                    backend.shutdown(socket.SHUT_WR)
            else:
                try:
                    data = backend.recv(65536)
                except ConnectionResetError:
                    reset(tls)
                    return
                if data:
                    tls.sendall(data)
                else:
                    backend_done = True
                    try:
                        tls.settimeout(5)
                        tls.unwrap()  # close_notify, then the client's own
                    except (ssl.SSLError, OSError):
                        pass
                    client_done = True
    tls.close()


def serve(raw, context, control, stop_at):
    raw.settimeout(10)
    backend = None
    try:
        tls = context.wrap_socket(raw, server_side=True)
    except (ssl.SSLError, OSError):
        raw.close()  # the client refused the certificate, or spoke no TLS
        return
    try:
        backend = socket.create_connection(("127.0.0.1", backend_port(control)), timeout=10)
        pump(tls, backend, stop_at)
    except (OSError, ValueError):
        reset(tls)
    finally:
        if backend:
            backend.close()


def listen(name, certs, control, stop_at):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(certs, name + ".pem"), os.path.join(certs, name + ".key"))
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    def accept_loop():
        while True:
            raw, _ = listener.accept()
            threading.Thread(target=serve, args=(raw, context, control, stop_at), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    return listener.getsockname()[1]


def main():
    certs, control, lifetime = sys.argv[1], sys.argv[2], float(sys.argv[3])
    stop_at = time.monotonic() + lifetime
    ports = {name: listen(name, certs, control, stop_at) for name in NAMES}
    partial = os.path.join(control, "ports.partial")
    with open(partial, "w") as f:
        f.write("".join("%s %d\n" % (name, ports[name]) for name in NAMES))
    os.replace(partial, os.path.join(control, "ports"))
    time.sleep(max(0.0, stop_at - time.monotonic()))
    os._exit(0)


if __name__ == "__main__":
    main()
