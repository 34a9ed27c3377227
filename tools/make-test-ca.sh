#!/usr/bin/env bash
# Makes the certificates of the TLS tests in OUT (made fresh each time, for
# 127.0.0.1 and localhost):
#   ca.pem ca.der        the test certificate authority (trusted in the test prefix only)
#   good.pem good.key    signed by it, valid now
#   expired.pem .key     signed by it, valid only in 2020
#   wronghost.pem .key   signed by it, valid now, for another host name
#   untrusted.pem .key   valid now, signed by a second authority that nothing trusts
# Only the tests' Wine prefix ever trusts ca.der; nothing here touches a trust store.
set -euo pipefail
out=${1:?usage: make-test-ca.sh OUT}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

authority() {  # name subject
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 3650 \
        -subj "/CN=$2" -addext basicConstraints=critical,CA:TRUE \
        -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
}
authority ca "KQ test authority"
authority other "KQ untrusted test authority"

# name issuer subject-alt-names [start end]
leaf() {
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' \
        "$3" > "$1.ext"
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=${4:-localhost}" 2>/dev/null
    if [ -n "${5:-}" ]; then
        # A validity in the past needs the ca command (x509 -req only counts days from now).
        mkdir -p db && : > db/index && echo 01 > db/serial
        cat > ca.cnf <<CNF
[ca]
default_ca = test
[test]
database = db/index
serial = db/serial
new_certs_dir = db
default_md = sha256
policy = any
copy_extensions = none
[any]
commonName = supplied
CNF
        openssl ca -batch -config ca.cnf -cert "$2.pem" -keyfile "$2.key" -in "$1.csr" -out "$1.pem" \
            -startdate "$5" -enddate "$6" -extfile "$1.ext" -notext 2>/dev/null
    else
        openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 825 \
            -sha256 -extfile "$1.ext" -out "$1.pem" 2>/dev/null
    fi
}
leaf good ca "DNS:localhost,IP:127.0.0.1"
leaf expired ca "DNS:localhost,IP:127.0.0.1" localhost 20200101000000Z 20200201000000Z
leaf wronghost ca "DNS:wrong.invalid" wrong.invalid
leaf untrusted other "DNS:localhost,IP:127.0.0.1"

openssl x509 -in ca.pem -outform der -out ca.der
for f in ca.pem ca.der good.pem good.key expired.pem expired.key wronghost.pem wronghost.key \
         untrusted.pem untrusted.key; do
    cp "$f" "$out/$f"
done
