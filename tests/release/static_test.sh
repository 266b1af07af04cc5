#!/bin/sh
# The static tarball: unpacked alone, pelk-split needs no shared library and
# splits the sample like the Linux build's with an empty environment; its
# notice offers the C library's source and names Pelk's, and its commands,
# followed literally, make the same bytes (tests/release/relink_test.sh).
#
#   static_test.sh [DIST]   the tarball and source file of DIST (dist/ by
#                           default), made by scripts/test-packages.sh (--build)
. "$(dirname "$0")/release-lib.sh"
release_start "${1:-}"
trap 'rm -rf "$work"' EXIT
env_file=$(release_env static)
# shellcheck disable=SC1090
. "$env_file"
version=$PELK_VERSION_TEXT
publisher=$PELK_PUBLISHER_NAME
source_file=$dist/$PELK_SOURCE_NAME.tar.gz
tarball=$dist/$PELK_TARBALL_NAME.tar.gz
make_reference

# The static pelk-split as a user of another distribution meets it: the
# tarball unpacked into a folder of its own, started with an empty
# environment. It has no program interpreter and needs no library, and no
# shared library is opened while it splits.
check_static_tarball() {
  echo "== $(basename "$tarball"): unpacked alone, env -i"
  [ -f "$tarball" ] || fail "no $tarball"
  tar -tvzf "$tarball" | awk '{print $1, $2}' | sort -u >"$work/tar-owners"
  [ "$(cut -d' ' -f2 "$work/tar-owners" | sort -u)" = "0/0" ] || fail "tarball owners: $(cat "$work/tar-owners")"
  mkdir "$work/static"
  (cd "$work/static" && tar -xzf "$tarball")
  folder=$work/static/$PELK_TARBALL_NAME
  [ "$(ls "$folder" | tr '\n' ' ')" = \
    "LGPL-2.1.txt LICENSE README.txt THIRD-PARTY-NOTICES.txt glibc-copyright.txt pelk-split pelk-split.1 " ] ||
    fail "the tarball holds $(ls "$folder" | tr '\n' ' ')"
  program=$folder/pelk-split
  [ "$(stat -c %a "$program")" = 755 ] || fail "pelk-split has mode $(stat -c %a "$program")"
  check_notices "$folder/THIRD-PARTY-NOTICES.txt" nlohmann-json glibc gcc-runtime
  cmp -s "$root/LICENSE" "$folder/LICENSE" || fail "the tarball's LICENSE"
  # LGPL-2.1 section 6: Pelk's source by name, beside the tarball, and the
  # publisher's written offer of the source of the C library linked in,
  # that of this machine's libc6-dev.
  glibc=$(dpkg-query -W -f='${source:Version}' libc6-dev)
  tr '\n' ' ' <"$folder/THIRD-PARTY-NOTICES.txt" | tr -s ' ' >"$work/notices"
  for phrase in "Pelk's complete source is $PELK_SOURCE_NAME.tar.gz, published together with this" \
    "Debian's source package glibc, version $glibc. Written offer: for at least three years" \
    "$publisher will give anyone who received this pelk-split the complete machine-readable source" \
    "Write to $PELK_PUBLISHER_EMAIL and name what you received: pelk-split $version, GNU C Library $glibc."; do
    grep -qF "$phrase" "$work/notices" || fail "the tarball's notice lacks \"$phrase\""
  done
  [ -f "$source_file" ] || fail "no $(basename "$source_file") beside the tarball"
  grep -qF "$PELK_SOURCE_NAME.tar.gz" "$folder/README.txt" || fail "the tarball's README.txt does not name the source"
  kind=$(file -b "$program")
  case $kind in
    *"x86-64"*"static"*"linked"*"stripped"*) ;;
    *) fail "pelk-split is $kind" ;;
  esac
  case $kind in *"not stripped"*) fail "pelk-split is not stripped" ;; esac
  ldd_says=$(ldd "$program" 2>&1 || true)
  case $ldd_says in
    *"statically linked"* | *"not a dynamic executable"*) ;;
    *) fail "ldd pelk-split: $ldd_says" ;;
  esac
  readelf -lW "$program" | grep -q INTERP && fail "pelk-split has a program interpreter"
  readelf -dW "$program" | grep -q NEEDED && fail "pelk-split needs a shared library"
  [ "$(cd "$work" && env -i "$program" --version)" = "pelk-split (Pelk) $version" ] || fail "static --version"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$folder/pelk-split.1" >/dev/null 2>"$work/man.err" ||
    fail "man -l pelk-split.1"
  [ ! -s "$work/man.err" ] || fail "man -l pelk-split.1: $(cat "$work/man.err")"
  split_like_reference "$work/static-split" env -i strace -f -qq -e trace=%file -o "$work/static.strace" "$program"
  grep '\.so' "$work/static.strace" && fail "the static pelk-split opened a shared library"
  echo "static pelk-split: no interpreter, no library, split the sample with env -i"
  # The notice's commands make this very program again, and its link
  # command links it anew.
  "$root/tests/release/relink_test.sh" "$tarball" "$source_file"
}

check_static_tarball
