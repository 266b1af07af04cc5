#!/bin/sh
# package.sh --publish refuses the placeholders of this tree's publisher
# file; and publishers whose values are not plain names, in a clone of the
# commit HEAD with a publisher file of the test's own:
#   - package.sh --publish refuses a publisher in a reserved domain (a
#     table of them), naming each setting, and builds nothing;
#   - the Linux release files (package.sh --linux-only) of a publisher
#     named "Tallis & Brook Geodata, Ltd.", and of one whose name holds
#     & , < > ' and letters outside ASCII, pass lintian and appstreamcli,
#     and carry the name as it is: quoted in the Maintainer field,
#     escaped in the AppStream XML, whole in the static tarball's notice;
#   - with that name, the Windows version resource and the installer's
#     script (makensis, over stand-ins for the staged files) carry it too;
#     and the Windows programs' notices name libssp.
#
#   publisher_release_test.sh
#
# Called by scripts/test-packages.sh (it builds the Debian package and the
# static pelk-split in the clone: a few minutes).
set -eu
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/test-lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The placeholders of packaging/publisher.cmake: package.sh --publish names
# each and builds nothing. (A publisher's own values pass; then there is
# nothing to refuse.)
check_publish_refused() {
  placeholders=$(cmake -P "$root/cmake/PelkPublisher.cmake" 2>&1 | cut -d' ' -f1)
  if [ -z "$placeholders" ]; then
    echo "== the publisher is set: package.sh --publish would build"
    return
  fi
  echo "== package.sh --publish refuses the placeholders"
  status=0
  "$root/scripts/package.sh" --publish >"$work/publish.out" 2>&1 || status=$?
  [ "$status" -ne 0 ] || fail "package.sh --publish built with the placeholder publisher"
  for setting in $placeholders; do
    grep -q "^$setting in packaging/publisher.cmake " "$work/publish.out" ||
      fail "package.sh --publish does not name $setting: $(cat "$work/publish.out")"
  done
  grep -q "^== " "$work/publish.out" && fail "package.sh --publish began to build"
  echo "refused, naming $(echo "$placeholders" | tr '\n' ' ')"
}

check_publish_refused

tree=$work/pelk
git clone -q --no-checkout "$root" "$tree"
git -C "$tree" checkout -q "$(git -C "$root" rev-parse HEAD)"
git -C "$tree" config user.name "Pelk tests"
git -C "$tree" config user.email "tests@pelk.test"

# Writes the clone's publisher file and commits it.
#   set_publisher NAME EMAIL HOME_PAGE APPSTREAM_ID
set_publisher() {
  printf 'set(PELK_PUBLISHER_NAME "%s")\nset(PELK_PUBLISHER_EMAIL "%s")\n' "$1" "$2" \
    >"$tree/packaging/publisher.cmake"
  printf 'set(PELK_PUBLISHER_HOME_PAGE "%s")\nset(PELK_APPSTREAM_ID "%s")\n' "$3" "$4" \
    >>"$tree/packaging/publisher.cmake"
  git -C "$tree" commit -q -a -m "Publisher $1"
}

echo "== package.sh --publish refuses reserved domains"
for domain in acme.test pelk.invalid acme.local localhost.localdomain app.localhost tools.example \
  example.net; do
  id=$(echo "$domain" | awk -F. '{ for (i = NF; i > 0; i--) printf "%s.", $i; print "pelk" }')
  set_publisher "Tallis & Brook Geodata, Ltd." "releases@$domain" "https://$domain/pelk/" "$id"
  status=0
  "$tree/scripts/package.sh" --publish >"$work/publish.out" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "package.sh --publish with $domain ended with $status: $(cat "$work/publish.out")"
  for setting in PELK_PUBLISHER_EMAIL PELK_PUBLISHER_HOME_PAGE PELK_APPSTREAM_ID; do
    grep -q "^$setting in packaging/publisher.cmake is .*: $domain is a reserved domain" "$work/publish.out" ||
      fail "package.sh --publish does not name $setting for $domain: $(cat "$work/publish.out")"
  done
  grep -q "^== " "$work/publish.out" && fail "package.sh --publish with $domain began to build"
  echo "refused: $domain"
done

# Every file of the Debian package and the tarball that names the
# publisher, with NAME as publisher.
#   check_release NAME CONTACT
check_release() {
  name=$1
  set_publisher "$name" releases@tallis-brook.test https://tallis-brook.test/pelk/ test.tallisbrook.pelk
  echo "== package.sh --linux-only, publisher \"$name\""
  "$tree/scripts/package.sh" --linux-only >"$work/package.log" 2>&1 ||
    { tail -n 30 "$work/package.log" >&2; fail "package.sh --linux-only with \"$name\""; }
  # shellcheck disable=SC1091
  . "$tree/build/package/release/release.env"
  [ "$PELK_PUBLISHER_NAME" = "$name" ] || fail "release.env gives the name as $PELK_PUBLISHER_NAME"
  deb=$tree/dist/pelk_${PELK_VERSION_TEXT}_amd64.deb
  lintian_clean "$deb" "$work/lintian" || { cat "$work/lintian" >&2; fail "lintian, publisher \"$name\""; }
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$2" ] || fail "Maintainer: $(dpkg-deb -f "$deb" Maintainer)"
  rm -rf "$work/deb"
  dpkg-deb -x "$deb" "$work/deb"
  grep -qxF "Upstream-Contact: $2" "$work/deb/usr/share/doc/pelk/copyright" || fail "Upstream-Contact"
  zcat "$work/deb/usr/share/doc/pelk/changelog.gz" | grep -qF " -- $2  " || fail "changelog's maintainer"
  metainfo=$work/deb/usr/share/metainfo/$PELK_APPSTREAM_ID.metainfo.xml
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli, publisher \"$name\""
  developer=$(python3 -c 'import sys, xml.etree.ElementTree as ET
print(ET.parse(sys.argv[1]).getroot().findtext("developer_name"))' "$metainfo")
  [ "$developer" = "$name" ] || fail "AppStream's developer is $developer"
  grep -aqF "$name" "$work/deb/usr/bin/pelk" || fail "pelk's caption lacks the name"
  # shellcheck disable=SC1091
  . "$tree/build/static/release/release.env"
  rm -rf "$work/static"
  mkdir "$work/static"
  tar -xzf "$tree/dist/$PELK_TARBALL_NAME.tar.gz" -C "$work/static"
  tr '\n' ' ' <"$work/static/$PELK_TARBALL_NAME/THIRD-PARTY-NOTICES.txt" | tr -s ' ' |
    grep -qF "$name will give anyone who received this pelk-split" || fail "the tarball's offer lacks the name"
  echo "lintian and appstreamcli pass; Maintainer $2"
}
check_release "Tallis & Brook Geodata, Ltd." '"Tallis & Brook Geodata, Ltd." <releases@tallis-brook.test>'
odd="Zoë <Ørsted> & Brook, Geodätik O'Neill"
check_release "$odd" "\"$odd\" <releases@tallis-brook.test>"

# The Windows files that name the publisher, without compiling a program:
# pelk-split.exe's version resource alone, and the installer made from
# stand-ins for the staged files.
echo "== the Windows version resource and installer, publisher \"$odd\""
windows=$tree/build/windows-x64
cmake -S "$tree" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/mingw-w64-x86_64.cmake" -DPELK_BUILD_TESTS=OFF >"$work/windows.log" 2>&1 ||
  { tail -n 20 "$work/windows.log" >&2; fail "the Windows build does not configure"; }
cmake --build "$windows" --target pelk_split_resources >>"$work/windows.log" 2>&1 ||
  { tail -n 20 "$work/windows.log" >&2; fail "pelk-split.rc does not compile"; }
# The Windows programs' notices, configured with the build, name libssp
# beside the other GCC runtime libraries: the toolchain links it in.
tr -d '\r' <"$windows/release/THIRD-PARTY-NOTICES.txt" | tr '\n' ' ' |
  grep -qF "The GCC runtime libraries (libstdc++, libgcc and libssp), linked into pelk.exe and pelk-split.exe" ||
  fail "the Windows notices do not name libssp"
# shellcheck disable=SC1091
. "$windows/release/release.env"
stage=$windows/release/$PELK_PORTABLE_NAME
mkdir -p "$stage"
for file in pelk.exe pelk-split.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  echo stand-in >"$stage/$file"
done
makensis -V2 -WX -INPUTCHARSET UTF8 -DOUTFILE="$work/pelk-setup.exe" "$windows/release/pelk.nsi" >"$work/nsis.log" 2>&1 ||
  { cat "$work/nsis.log" >&2; fail "makensis with the publisher \"$odd\""; }
# The version resource's CompanyName value, in UTF-16 as Windows reads it.
resource=$(find "$windows" -name 'pelk-split.rc.res' | head -n 1)
for file in "$resource" "$work/pelk-setup.exe"; do
  python3 - "$file" "$odd" <<'PYTHON' || fail "$(basename "$file"): CompanyName is not \"$odd\""
import re
import sys

data = open(sys.argv[1], "rb").read()
key = "CompanyName\0".encode("utf-16-le")
value = (sys.argv[2] + "\0").encode("utf-16-le")
# After the key, padding to a 32-bit boundary.
sys.exit(0 if re.search(re.escape(key) + b"(\0\0)?" + re.escape(value), data) else 1)
PYTHON
done
echo "the version resource of pelk-split.exe and of the installer name \"$odd\""
