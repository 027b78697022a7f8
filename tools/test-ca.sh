#!/usr/bin/env bash
# A throwaway certificate authority for the tests and the demo, trusted by the project's Wine
# prefix only (its machine root store), never by this machine. Made when the prefix has none
# or its CA expires within two days; the previous one is taken out of the prefix then.
# Writes into $VANTO_TEST_CA (tools/wine-env.sh: inside the prefix's folder), for
# tools/publisher_server.py:
#   ca.crt                  the trusted CA
#   localhost.pem/.key      a server certificate for 127.0.0.1 and localhost, with its chain
#   wrongname.pem/.key      the same CA, for another name (wrong-name.example)
#   expired.pem/.key        the same CA and names, expired
#   unknownca.pem/.key      the right names from a CA nobody trusts
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
dir=$VANTO_TEST_CA
if [ -f "$dir/ready" ] && openssl x509 -in "$dir/ca.crt" -noout -checkend 172800 >/dev/null 2>&1; then
  exit 0
fi
echo "test-ca: making a CA for the Wine prefix $WINEPREFIX" >&2
old_thumbprint=$(cat "$dir/ca.sha1" 2>/dev/null || true)
rm -rf "$dir.new" && mkdir -p "$dir.new" && cd "$dir.new"
quiet() { "$@" >/dev/null 2>&1 || { echo "test-ca: failed: $*" >&2; "$@" >&2; exit 1; }; }

# make_ca NAME: NAME.key, NAME.crt
make_ca() {
  quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.crt" -days 30 \
    -subj "/O=VantoGame tests/CN=VantoGame test CA $1 $(date +%s)" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}

# make_server NAME CA SAN [START END]: NAME.key, NAME.pem (certificate and the CA's)
make_server() {
  local name=$1 ca=$2 san=$3
  quiet openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" \
    -subj "/O=VantoGame tests/CN=$(echo "$san" | sed 's/^DNS:\([^,]*\).*/\1/')"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" > "$name.ext"
  if [ $# -ge 5 ]; then
    # openssl x509 cannot date a certificate in the past; the ca command can.
    mkdir -p "$name.db" && : > "$name.db/index.txt"
    printf '[ca]\ndefault_ca=dated\n[dated]\ndatabase=%s\nnew_certs_dir=%s\nserial=%s\ndefault_md=sha256\npolicy=any\n[any]\ncommonName=supplied\n' \
      "$name.db/index.txt" "$name.db" "$name.db/serial" > "$name.cnf"
    echo 01 > "$name.db/serial"
    quiet openssl ca -batch -config "$name.cnf" -cert "$ca.crt" -keyfile "$ca.key" \
      -in "$name.csr" -out "$name.crt" -startdate "$4" -enddate "$5" -extfile "$name.ext" -notext
    rm -rf "$name.db" "$name.cnf"
  else
    quiet openssl x509 -req -in "$name.csr" -CA "$ca.crt" -CAkey "$ca.key" -CAcreateserial \
      -out "$name.crt" -days 30 -sha256 -extfile "$name.ext"
  fi
  cat "$name.crt" "$ca.crt" > "$name.pem"
  rm -f "$name.csr" "$name.ext" "$name.crt"
}

make_ca ca
make_ca otherca
# Wine ignores IP addresses among the names, so 127.0.0.1 is given as a DNS name too.
names="DNS:127.0.0.1,DNS:localhost,IP:127.0.0.1"
make_server localhost ca "$names"
make_server wrongname ca "DNS:wrong-name.example"
make_server expired ca "$names" 20200101000000Z 20200201000000Z
make_server unknownca otherca "$names"
rm -f otherca.key ./*.srl

# Trusted inside the prefix: a value under the machine's root store named by the certificate's
# SHA-1, holding the certificate property (id 32, flags 1, length) and the DER bytes.
openssl x509 -in ca.crt -outform DER -out ca.der
thumbprint=$(openssl x509 -in ca.crt -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' | tr a-f A-F)
blob=$(printf '2000000001000000%s' "$(printf '%08x' "$(stat -c %s ca.der)" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')")
blob="$blob$(od -An -v -tx1 ca.der | tr -d ' \n')"
store='HKLM\Software\Microsoft\SystemCertificates\Root\Certificates'
if [ -n "$old_thumbprint" ]; then
  vanto_wine reg delete "$store\\$old_thumbprint" /f >/dev/null 2>&1 || true
fi
vanto_wine reg add "$store\\$thumbprint" /v Blob /t REG_BINARY /d "$blob" /f >/dev/null 2>&1
wineserver -w
echo "$thumbprint" > ca.sha1
rm -f ca.key ca.der
touch ready
cd / && rm -rf "$dir" && mv "$dir.new" "$dir"
