#!/usr/bin/env bash
# Writes the signed version file for a release:
#   scripts/sign-version.sh PRIVATE_KEY.pem VERSION DOWNLOAD.zip "description" > tlw.ver
# The private key (Ed25519, PEM) stays with the person who releases; it is never
# committed. The matching public key for the build setting TALLOWBY_UPDATE_PUBLIC_KEY:
#   openssl pkey -in PRIVATE_KEY.pem -pubout -outform DER | base64 -w0
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 PRIVATE_KEY.pem VERSION DOWNLOAD.zip DESCRIPTION" >&2
  exit 2
fi
key=$1 version=$2 download=$3 description=$4
case "$version$description" in
  *$'\n'*|*$'\r'*) echo "$0: version and description must be one line each" >&2; exit 2 ;;
esac
body=$(mktemp)
trap 'rm -f "$body"' EXIT
{
  printf 'version=%s\n' "$version"
  printf 'description=%s\n' "$description"
  printf 'size=%s\n' "$(stat -c %s "$download")"
  printf 'sha256=%s\n' "$(sha256sum "$download" | cut -d' ' -f1)"
} > "$body"
signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$body" | base64 -w0)
cat "$body"
printf 'signature=%s\n' "$signature"
