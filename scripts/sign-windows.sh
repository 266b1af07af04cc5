#!/bin/sh
# Signs Windows executables in place with the publisher's Authenticode
# certificate: osslsigncode, SHA-256, and an RFC 3161 time stamp when a
# server is named. scripts/package.sh runs it, and makensis for the
# uninstaller before it packs it into the installer.
#   sign-windows.sh HOME_PAGE FILE...
# The keys come from the environment:
#   PELK_SIGN_CERT       the certificate, with its chain, as PEM
#   PELK_SIGN_KEY        its private key, as PEM
#   PELK_SIGN_PASS       the key's passphrase, when it has one
#   PELK_SIGN_TIMESTAMP  the time-stamp server's address, when one is used
set -eu
url=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The passphrase goes through a file only this user can read, not through
# the command line, which every user can list.
pass=""
if [ -n "${PELK_SIGN_PASS:-}" ]; then
  (umask 077 && printf '%s' "$PELK_SIGN_PASS" >"$work/pass")
  pass="-readpass $work/pass"
fi
timestamp=""
if [ -n "${PELK_SIGN_TIMESTAMP:-}" ]; then
  timestamp="-ts $PELK_SIGN_TIMESTAMP"
fi
for file in "$@"; do
  # shellcheck disable=SC2086 # two words each, or nothing
  osslsigncode sign -certs "$PELK_SIGN_CERT" -key "$PELK_SIGN_KEY" $pass -h sha256 \
    -n Pelk -i "$url" $timestamp -in "$file" -out "$work/signed" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; echo "sign-windows.sh: could not sign $file" >&2; exit 1; }
  cat "$work/signed" >"$file"
  rm "$work/signed"
done
