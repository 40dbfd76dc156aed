# shellcheck shell=bash
# Keys and bearer tokens of a stand-in for the bank's OAuth 2.0 authority,
# made with openssl: RSA keys, their public JSON Web Key Set, and RS256 JSON
# Web Tokens signed with them. Sourced, not run.

b64url() { base64 -w0 | tr '+/' '-_' | tr -d '='; }

# make_key <file>: a new RSA private key in <file>.
make_key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }

# jwks <key file>...: the key set of the keys' public halves, each with its
# file's name as its key id.
jwks() {
  local key sep="" n
  printf '{"keys":['
  for key in "$@"; do
    n=$(openssl rsa -in "$key" -noout -modulus | sed 's/^Modulus=//' |
      python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.stdin.read().strip()))' | b64url)
    printf '%s{"kty":"RSA","use":"sig","alg":"RS256","kid":"%s","n":"%s","e":"AQAB"}' \
      "$sep" "$(basename "$key")" "$n"
    sep=,
  done
  printf ']}\n'
}

# token <key file> <issuer> <audience>: a token for the agent p.tester,
# valid for ten minutes, signed with the key under its file's name.
token() {
  local now header payload signature
  now=$(date +%s)
  header=$(printf '{"alg":"RS256","typ":"JWT","kid":"%s"}' "$(basename "$1")" | b64url)
  payload=$(printf '{"iss":"%s","aud":"%s","sub":"p.tester","iat":%d,"nbf":%d,"exp":%d}' \
    "$2" "$3" "$now" "$((now - 60))" "$((now + 600))" | b64url)
  signature=$(printf '%s.%s' "$header" "$payload" | openssl dgst -sha256 -sign "$1" -binary | b64url)
  printf '%s.%s.%s' "$header" "$payload" "$signature"
}
