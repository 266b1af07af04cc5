#!/bin/sh
# Makes the release files (scripts/package.sh) once, signed with a
# throwaway certificate and OpenPGP key made here, and runs the test of each
# file, which installs and uses it as a user would:
#   tests/release/sums_test.sh     SHA256SUMS and its signature
#   tests/release/source_test.sh   the source file, built alone
#   tests/release/deb_test.sh      the Debian package
#   tests/release/static_test.sh   the static tarball (and relink_test.sh)
#   tests/release/publisher_release_test.sh
#                                  --publish refused; publishers with odd
#                                  names, in a clone of its own
#   tests/release/windows_test.sh  the installer (and installer_test.sh)
#                                  and the portable zips
# Every release file carries the third-party notices and the publisher of
# packaging/publisher.cmake; every executable is stripped, and the Windows
# ones are hardened and carry a version resource, a manifest and a
# signature that osslsigncode verifies against the throwaway certificate,
# as gpg verifies SHA256SUMS.asc. Each split is compared with what the
# Linux build's pelk-split makes.
#
#   test-packages.sh           makes the files, then runs every test
#   test-packages.sh --build   makes the files only: then each test runs
#                              alone on them (docs/developing.md)
# The keys stay in build/release-keys, where the tests find them.
set -eu
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/test-lib.sh"
case ${1:-} in
  "" | --build) ;;
  *) echo "usage: test-packages.sh [--build]" >&2; exit 2 ;;
esac

keys=$root/build/release-keys
# The agent that gpg started for the throwaway key, to sign SHA256SUMS.
trap 'GNUPGHOME=$keys/gnupg gpgconf --kill gpg-agent 2>/dev/null || true' EXIT

# A throwaway certificate (its key under a passphrase) and OpenPGP key, in
# the environment as a publisher gives them to package.sh.
make_throwaway_keys() {
  if [ -d "$keys/gnupg" ]; then GNUPGHOME=$keys/gnupg gpgconf --kill gpg-agent 2>/dev/null || true; fi
  rm -rf "$keys"
  mkdir -p "$(dirname "$keys")"
  mkdir -m 700 "$keys"
  openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -subj "/CN=Pelk test signer" \
    -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" \
    -keyout "$keys/key.pem" -out "$keys/cert.pem" -passout pass:throwaway 2>/dev/null ||
    fail "openssl could not make a certificate"
  export PELK_SIGN_CERT="$keys/cert.pem" PELK_SIGN_KEY="$keys/key.pem" PELK_SIGN_PASS=throwaway
  export GNUPGHOME="$keys/gnupg"
  mkdir -m 700 "$GNUPGHOME"
  gpg --batch --quiet --pinentry-mode loopback --passphrase '' \
    --quick-gen-key "Pelk test signer <signer@pelk.test>" ed25519 sign 1d 2>/dev/null ||
    fail "gpg could not make a key"
  PELK_GPG_KEY=$(gpg --list-keys --with-colons 2>/dev/null | awk -F: '/^fpr/ { print $10; exit }')
  export PELK_GPG_KEY
}

make_throwaway_keys
"$root/scripts/package.sh"
[ "${1:-}" = --build ] && exit 0

for test in sums source deb static publisher_release windows; do
  started=$(date +%s)
  "$root/tests/release/${test}_test.sh"
  echo "== ${test}_test.sh passed in $(($(date +%s) - started)) s"
done
echo "== packages tested: $(cd "$root/dist" && ls | tr '\n' ' ')"
