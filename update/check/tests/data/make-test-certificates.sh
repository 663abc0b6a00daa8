#!/bin/sh
# Makes the certificates of the TLS tests: a test certificate authority and
# two server certificates it signs, one for 127.0.0.1 and localhost, one for
# another host name. The keys are made for these tests only; the authority's
# key is thrown away after signing.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
days=36500

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$work/ca.key" -out test-ca.pem -days $days -subj "/CN=Tabulon Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"

server() { # name subject-alt-names
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$1.key" -out "$work/$1.csr" -subj "/CN=$1"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$2" > "$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA test-ca.pem -CAkey "$work/ca.key" -CAcreateserial -CAserial "$work/ca.srl" \
    -out "$1.pem" -days $days -extfile "$work/$1.ext"
}
server localhost "IP:127.0.0.1,DNS:localhost"
server wronghost "DNS:wrong.example"
