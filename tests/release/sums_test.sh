#!/bin/sh
# SHA256SUMS lists every release file, and its OpenPGP signature is the
# throwaway key's.
#
#   sums_test.sh [DIST]   the release files of DIST (dist/ by default), made
#                         by scripts/test-packages.sh (--build)
# shellcheck source=tests/release/release-lib.sh
. "$(dirname "$0")/release-lib.sh"
release_start "${1:-}"
trap 'rm -rf "$work"' EXIT
use_throwaway_keys

check_sums() {
  echo "== SHA256SUMS and SHA256SUMS.asc"
  listed=$(sed 's/^[0-9a-f]*  //' "$dist/SHA256SUMS")
  [ "$listed" = "$(cd "$dist" && ls | grep -vx 'SHA256SUMS\(\.asc\)\?')" ] ||
    fail "SHA256SUMS lists $(echo "$listed" | tr '\n' ' ')"
  (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "a sum in SHA256SUMS is wrong"
  gpg --verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>"$work/gpg.out" ||
    fail "gpg --verify SHA256SUMS.asc: $(cat "$work/gpg.out")"
  grep -q "Good signature from \"Pelk test signer" "$work/gpg.out" || fail "SHA256SUMS.asc: $(cat "$work/gpg.out")"
  echo "$(echo "$listed" | wc -l) files listed and summed; the signature of SHA256SUMS verifies"
}

check_sums
