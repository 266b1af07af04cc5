#!/bin/sh
# Makes the release files (scripts/package.sh), signed with a throwaway
# certificate and OpenPGP key made here, and installs and uses each as a
# user would:
#   source file     the commit's tree; unpacked alone, it configures,
#                   builds pelk-split, passes the engine tests and splits
#                   the sample
#   Debian package  lintian (pedantic), desktop-file-validate and
#                   appstreamcli find nothing; the copyright file covers the
#                   code of others in it; installed with apt-get, pelk-split
#                   splits the sample, both man pages render, the bash
#                   completion completes and pelk shows its window (Xvfb);
#                   then it is removed again
#   static tarball  unpacked alone, pelk-split needs no shared library and
#                   splits the sample with an empty environment; its notice
#                   offers the C library's source and names Pelk's, and its
#                   commands, followed literally, make the same bytes
#                   (tests/release/relink_test.sh)
#   publishers      in a clone, --publish refuses reserved domains, and
#                   names with & , < and letters outside ASCII pass lintian
#                   and appstreamcli (tests/release/publisher_release_test.sh)
#   installer       in a fresh Wine prefix: a silent install, the installed
#                   pelk-split.exe splits the sample, the shortcut and the
#                   "Apps and features" entry exist; a silent uninstall
#                   leaves no file and no registry key behind; installed
#                   again into another folder, one copy stays; then
#                   tests/release/installer_test.sh (Pelk running, the
#                   PATH)
#   portable zips   unpacked, the 64-bit pelk-split.exe splits the sample in
#                   its folder; the 32-bit executables are checked for their
#                   machine type and imports (32-bit programs cannot run here)
# Every release file carries the third-party notices and the publisher of
# packaging/publisher.cmake; every executable is stripped, and the Windows
# ones are hardened and carry a version resource, a manifest and a
# signature that osslsigncode verifies against the throwaway certificate,
# as gpg verifies SHA256SUMS.asc. With the placeholder publisher,
# package.sh --publish refuses. Each split is compared with what the Linux
# build's pelk-split makes.
set -eu
export LC_ALL=C  # file lists in one order
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/dist
sample=$root/samples/survey.raw

work=$(mktemp -d)
installed_deb=""
xvfb_pid=""
pelk_pid=""
setup_pid=""
. "$root/scripts/wine-session.sh"
cleanup() {
  status=$?
  for pid in $pelk_pid $setup_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wine_session_stop
  if [ -n "$installed_deb" ]; then
    echo "== removing the test installation of pelk"
    apt-get -o DPkg::Lock::Timeout=600 remove --purge -y -qq pelk >/dev/null || true
  fi
  # The agent that gpg started for the throwaway key.
  if [ -n "${GNUPGHOME:-}" ]; then gpgconf --kill gpg-agent 2>/dev/null || true; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$root/scripts/test-lib.sh"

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

# A throwaway certificate (its key under a passphrase) and OpenPGP key, in
# the environment as a publisher gives them to package.sh.
make_throwaway_keys() {
  keys=$work/keys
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

check_publish_refused
make_throwaway_keys
"$root/scripts/package.sh"
# shellcheck disable=SC1091
. "$root/build/package/release/release.env"
version=$PELK_VERSION_TEXT
publisher=$PELK_PUBLISHER_NAME
home_page=$PELK_PUBLISHER_HOME_PAGE
file_version=$PELK_FILE_VERSION
copyright_notice=$PELK_COPYRIGHT_NOTICE
deb=$dist/pelk_${version}_amd64.deb
source_file=$dist/$PELK_SOURCE_NAME.tar.gz
# shellcheck disable=SC1091
. "$root/build/static/release/release.env"
tarball=$dist/$PELK_TARBALL_NAME.tar.gz

# The notices name every part of packaging/notices/ that the programs of a
# release file contain, by the first line of that part (up to a value that
# CMake fills in).
#   check_notices FILE PART...
check_notices() {
  [ -f "$1" ] || fail "no $1"
  file=$1
  shift
  for part in "$@"; do
    title=$(head -n 1 "$root/packaging/notices/$part.txt" | sed 's/@.*//')
    tr -d '\r' <"$file" | grep -q "^$title" || fail "$file lacks the notice of $part"
  done
}

# The reference: what the Linux build's pelk-split makes of the sample.
mkdir "$work/reference"
cp "$sample" "$work/reference/survey.raw"
(cd "$work/reference" && "$root/build/package/cli/pelk-split" survey.raw >"$work/reference.out")

# Splits a copy of the sample in FOLDER with a pelk-split command and
# compares status lines and files with the reference.
#   split_like_reference FOLDER COMMAND...
split_like_reference() {
  folder=$1
  shift
  mkdir -p "$folder"
  cp "$sample" "$folder/survey.raw"
  before=$(ls "$folder")
  status=0
  (cd "$folder" && "$@" survey.raw >"$work/split.out") || status=$?
  [ "$status" -eq 0 ] || fail "$*: exit status $status"
  # Windows programs end their standard output lines in CR LF.
  tr -d '\r' <"$work/split.out" | cmp -s - "$work/reference.out" || fail "$*: other status lines"
  made=$(ls "$folder" | grep -vxF "$before" || true)
  [ "$made" = "$(ls "$work/reference" | grep -vx survey.raw)" ] || fail "$*: made $(echo "$made" | tr '\n' ' ')"
  for file in "$work"/reference/*; do
    cmp -s "$file" "$folder/$(basename "$file")" || fail "$*: $(basename "$file") differs"
  done
}

check_deb_files() {
  echo "== $(basename "$deb"): lintian, desktop entry, AppStream"
  [ -f "$deb" ] || fail "no $deb"
  # Every tag fails but one that does not apply (test-lib.sh).
  status=0
  lintian_clean "$deb" "$work/lintian" || status=$?
  grep -v 'root privileges' "$work/lintian" || true
  [ "$status" -eq 0 ] || fail "lintian finds something"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libqt6widgets6 libstdc++6 libc6; do
    echo "$depends" | grep -q "\\b$library (" || fail "Depends has no $library: $depends"
  done
  dpkg-deb -x "$deb" "$work/deb"
  # The publisher: maintainer, home page, upstream contact and source,
  # AppStream's developer and home page, the window's home page button.
  contact=$PELK_PACKAGE_CONTACT
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$contact" ] || fail "the package's maintainer is not $contact"
  [ "$(dpkg-deb -f "$deb" Homepage)" = "$home_page" ] || fail "the package's home page is not $home_page"
  # The code of others compiled into pelk-split has its stanza and licence.
  copyright=$work/deb/usr/share/doc/pelk/copyright
  for line in "Files: nlohmann/*" "License: Expat"; do
    grep -qxF "$line" "$copyright" || fail "the copyright file has no \"$line\""
  done
  grep -qxF "Copyright: ${copyright_notice#Copyright (c) }" "$copyright" ||
    fail "the copyright file's holder is not LICENSE's"
  for line in "Upstream-Contact: $contact" "Source: $home_page"; do
    grep -qxF "$line" "$copyright" || fail "the copyright file has no \"$line\""
  done
  metainfo=$work/deb/usr/share/metainfo/$PELK_APPSTREAM_ID.metainfo.xml
  for line in "<developer_name>$PELK_PUBLISHER_NAME_XML</developer_name>" "<url type=\"homepage\">$home_page</url>" \
    "<id>$PELK_APPSTREAM_ID</id>"; do
    grep -qF "$line" "$metainfo" || fail "the AppStream metainfo has no $line"
  done
  grep -aqF "$home_page?from=Pelk" "$work/deb/usr/bin/pelk" || fail "pelk's home page button is not $home_page"
  desktop-file-validate "$work/deb/usr/share/applications/pelk.desktop" || fail "desktop entry"
  appstreamcli validate --no-net "$metainfo" ||
    fail "AppStream metainfo"
  appstreamcli validate-tree --no-net "$work/deb" >/dev/null || fail "AppStream with the desktop entry"
}

# pelk, started as the desktop entry says, shows its window with the caption
# of this version; Esc ends it with status 0.
check_installed_window() {
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
  # Started from the menu, with no file: a launcher drops the %f.
  command=$(sed -n 's/^Exec=//p' /usr/share/applications/pelk.desktop | sed 's/ %f$//')
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  # shellcheck disable=SC2086
  (cd "$work" && exec env QT_QPA_PLATFORM=xcb PATH=/usr/bin:/bin $command) &
  pelk_pid=$!
  caption=$(printf '%s' "$PELK_CAPTION_PREFIX$publisher" | sed 's/[].[\\*^$]/\\&/g')
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pelk_pid" --name "^$caption\$") ||
    fail "no window \"$PELK_CAPTION_PREFIX$publisher\" from the installed pelk"
  xdotool windowfocus --sync "$window"
  xdotool key Escape
  wait_for 10 sh -c "! kill -0 $pelk_pid" || fail "pelk still runs after Esc"
  status=0
  wait "$pelk_pid" || status=$?
  pelk_pid=""
  [ "$status" -eq 0 ] || fail "pelk ended with status $status"
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  unset DISPLAY
}

check_installed_deb() {
  # One package test at a time on this machine: worktrees share /usr.
  exec 9>/run/lock/pelk-package-test.lock
  flock -w 900 9 || fail "another package test holds the lock"
  if dpkg-query -W -f='${Status}' pelk 2>/dev/null | grep -q ' installed$'; then
    echo "== removing pelk left installed by an interrupted test"
    apt-get -o DPkg::Lock::Timeout=600 remove --purge -y -qq pelk >/dev/null
  fi
  echo "== apt-get install ./dist/$(basename "$deb")"
  installed_deb=yes
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "$deb" >/dev/null
  [ "$(/usr/bin/pelk-split --version)" = "pelk-split (Pelk) $version" ] || fail "installed --version"
  split_like_reference "$work/deb-split" /usr/bin/pelk-split
  for page in pelk-split pelk; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings "$page" >"$work/$page.txt" 2>"$work/$page.err" ||
      fail "man $page"
    [ ! -s "$work/$page.err" ] || fail "man $page: $(cat "$work/$page.err")"
    for section in NAME "SEE ALSO"; do
      grep -qx "$section" "$work/$page.txt" || fail "man $page has no $section"
    done
  done
  for section in OPTIONS FILES "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" "$work/pelk-split.txt" || fail "man pelk-split has no $section"
  done
  # bash-completion loads the completion of pelk-split from there by the
  # command's name.
  completion=/usr/share/bash-completion/completions/pelk-split
  [ -f "$completion" ] || fail "no $completion"
  offered=$(bash --norc -c '. "$1"; COMP_WORDS=(pelk-split --dry); COMP_CWORD=1
    _pelk_split; echo "${COMPREPLY[*]}"' bash "$completion")
  [ "$offered" = "--dry-run" ] || fail "the installed completion offers \"$offered\" for --dry"
  check_installed_window
  echo "== apt-get remove pelk"
  apt-get -o DPkg::Lock::Timeout=600 remove --purge -y -qq pelk >/dev/null
  installed_deb=""
  for file in /usr/bin/pelk /usr/bin/pelk-split /usr/share/man/man1/pelk-split.1.gz /usr/share/doc/pelk \
    /usr/share/bash-completion/completions/pelk-split; do
    [ ! -e "$file" ] || fail "$file stays after removal"
  done
  flock -u 9
  echo "installed, used and removed: pelk-split split the sample, man pages, window shown"
}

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

# SHA256SUMS lists every release file, and its OpenPGP signature is the
# throwaway key's.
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

# The source file is the tree of the commit, nothing generated added; as a
# packager meets it, unpacked into an empty folder, it configures, builds
# pelk-split and the engine tests, which pass, and that pelk-split splits
# the sample.
check_source() {
  echo "== $(basename "$source_file"): the commit's tree, built alone"
  [ -f "$source_file" ] || fail "no $source_file"
  [ "$(gzip -dc "$source_file" | git get-tar-commit-id)" = "$(git -C "$root" rev-parse HEAD)" ] ||
    fail "the source file is not of the commit HEAD"
  gzip -dc "$source_file" | tar -t | grep -v '/$' | sed "s|^$PELK_SOURCE_NAME/||" | sort >"$work/source-files"
  git -C "$root" ls-tree -r --name-only HEAD | sort | diff - "$work/source-files" ||
    fail "the source file holds other files than the commit"
  mkdir "$work/source"
  (cd "$work/source" && tar -xzf "$source_file")
  tree=$work/source/$PELK_SOURCE_NAME
  cmake -S "$tree" -B "$tree/build" -G Ninja -DPELK_BUILD_QT=OFF >"$work/source-build.log" 2>&1 ||
    { tail -n 20 "$work/source-build.log" >&2; fail "the source does not configure"; }
  cmake --build "$tree/build" -j 2 --target pelk-split pelk_engine_tests >>"$work/source-build.log" 2>&1 ||
    { tail -n 20 "$work/source-build.log" >&2; fail "the source does not build"; }
  "$tree/build/tests/pelk_engine_tests" --gtest_brief=1 >"$work/engine-tests.out" 2>&1 ||
    { tail -n 20 "$work/engine-tests.out" >&2; fail "the engine tests of the source fail"; }
  split_like_reference "$work/source-split" "$tree/build/cli/pelk-split"
  echo "$(wc -l <"$work/source-files") files of the commit; pelk-split built, $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$work/engine-tests.out")"
}

check_sums
check_source
check_deb_files
check_installed_deb
check_static_tarball
# Publishers whose names are not plain, and reserved domains, in a clone.
"$root/tests/release/publisher_release_test.sh"

# --- Windows --------------------------------------------------------------

# shellcheck disable=SC1091
. "$root/build/windows-x64/release/release.env"
installer=$dist/$PELK_INSTALLER_NAME.exe
zip64=$dist/$PELK_PORTABLE_NAME.zip
staged64=$root/build/windows-x64/release/$PELK_PORTABLE_NAME
# shellcheck disable=SC1091
. "$root/build/windows-x86/release/release.env"
zip32=$dist/$PELK_PORTABLE_NAME.zip

# Wine's menu builder would copy the Start-menu shortcut into this
# machine's own menus.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
mkdir "$work/wine"
wine_session_start "$work/wine"
drive_c=$WINEPREFIX/drive_c
instdir="$drive_c/Program Files/Pelk"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pelk.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelk'

# The files of the prefix, without the Temp folders: the uninstaller runs
# from a copy of itself there, which Windows deletes at the next start.
files_of_prefix() {
  (cd "$drive_c" && find . | grep -v '^\./users/[^/]*/Temp\(/\|$\)' | LC_ALL=C sort)
}

uninstalled() {
  [ ! -e "$instdir" ] && [ ! -e "$shortcut" ] && ! wine reg query "$uninstall_key" >/dev/null 2>&1
}

check_installer() {
  echo "== $(basename "$installer"): silent install and uninstall under Wine"
  check_signature "$installer"
  check_installer_manifest
  files_of_prefix >"$work/prefix-before"
  "$WINE_RUN" "$installer" /S || fail "the silent install ended with status $?"
  [ "$(ls "$instdir" | tr '\n' ' ')" = \
    "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt pelk-split.exe pelk.exe uninstall.exe " ] ||
    fail "installed: $(ls "$instdir" | tr '\n' ' ')"
  for file in pelk.exe pelk-split.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    cmp -s "$staged64/$file" "$instdir/$file" || fail "installed $file differs from the build's"
  done
  check_signature "$instdir/uninstall.exe"
  # For every user: the shortcut is in the common Start menu only.
  [ -f "$shortcut" ] || fail "no Start-menu shortcut"
  grep -aq 'Pelk\\pelk\.exe' "$shortcut" || fail "the shortcut does not lead to pelk.exe"
  find "$drive_c/users" -name 'Pelk.lnk' | grep -q . && fail "a shortcut in a user's Start menu"
  wine reg query "$uninstall_key" | tr -d '\r' >"$work/uninstall-key" || fail "no uninstall key"
  for value in "DisplayName REG_SZ Pelk" "DisplayVersion REG_SZ $version" "Publisher REG_SZ $publisher" \
    "URLInfoAbout REG_SZ $home_page" \
    'DisplayIcon REG_SZ C:\Program Files\Pelk\pelk.exe,0' \
    'UninstallString REG_SZ "C:\Program Files\Pelk\uninstall.exe"' \
    'QuietUninstallString REG_SZ "C:\Program Files\Pelk\uninstall.exe" /S'; do
    sed 's/^ *//; s/  */ /g' "$work/uninstall-key" | grep -qxF "$value" || fail "uninstall key lacks $value"
  done

  installed_split='C:\Program Files\Pelk\pelk-split.exe'
  [ "$("$WINE_RUN" "$installed_split" --version | tr -d '\r')" = "pelk-split (Pelk) $version" ] ||
    fail "installed pelk-split.exe --version"
  split_like_reference "$work/installed-split" "$WINE_RUN" "$installed_split"

  "$WINE_RUN" 'C:\Program Files\Pelk\uninstall.exe' /S || fail "the silent uninstall ended with status $?"
  # Its own file and the folder go right after it ended, from its copy
  # in Temp.
  wait_for 30 uninstalled || fail "files, shortcut or uninstall key stay after the uninstall"
  files_of_prefix | diff "$work/prefix-before" - || fail "the uninstall left files behind"
  for hive in HKLM HKCU; do
    wine reg export "$hive\\Software" "$work/$hive.reg" /y >/dev/null 2>&1 || fail "reg export $hive"
    if iconv -f UTF-16 -t UTF-8 "$work/$hive.reg" | grep -i 'pelk'; then
      fail "registry keys in $hive name Pelk after the uninstall"
    fi
  done
  echo "installed, split the sample, uninstalled without a trace"
}

# Installed into another folder while one is installed, the installer
# removes the first copy: one folder, one Apps entry, one shortcut, and they
# agree; its uninstall then leaves nothing. The second folder has a blank
# and a letter outside ASCII.
check_installer_elsewhere() {
  echo "== $(basename "$installer"): installed again into another folder"
  "$WINE_RUN" "$installer" /S || fail "the first install ended with status $?"
  other='C:\Other Pläce\Pelk'
  other_unix="$drive_c/Other Pläce/Pelk"
  # NSIS takes the rest of the command line after /D= as the folder, and
  # Wine would quote an argument with a blank: the folder goes in two.
  LC_ALL=C.UTF-8 "$WINE_RUN" "$installer" /S "/D=${other% *}" "${other#* }" ||
    fail "the second install ended with status $?"
  [ -f "$other_unix/pelk-split.exe" ] || fail "nothing installed in $other"
  [ ! -e "$instdir" ] || fail "the first copy stays: $(ls "$instdir" | tr '\n' ' ')"
  # reg query shows the letter in the console's code page; reg export
  # writes UTF-16.
  wine reg export "$uninstall_key" "$work/key.reg" /y >/dev/null 2>&1 || fail "no uninstall key"
  location=$(iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' | sed -n 's/^"InstallLocation"="\(.*\)"$/\1/p')
  [ "$location" = "$(printf '%s' "$other" | sed 's/\\/\\\\/g')" ] || fail "the Apps entry's folder is $location"
  grep -aq 'Other Pl.*Pelk\\pelk\.exe' "$shortcut" || fail "no shortcut to the second copy"
  LC_ALL=C.UTF-8 "$WINE_RUN" "$other\uninstall.exe" /S || fail "the uninstall ended with status $?"
  wait_for 30 sh -c "[ ! -e \"$other_unix\" ]" || fail "files stay in $other after the uninstall"
  wait_for 30 uninstalled || fail "shortcut or uninstall key stay after the uninstall"
  rmdir "$drive_c/Other Pläce" || fail "the uninstall left files beside $other"
  files_of_prefix | diff "$work/prefix-before" - || fail "the two installs left files behind"
  echo "the second install removed the first copy; its uninstall left nothing"
}

check_zips() {
  echo "== portable zips"
  for zip in "$zip64" "$zip32"; do
    name=$(basename "$zip" .zip)
    folder=$work/$name
    (cd "$work" && unzip -q "$zip")
    [ "$(ls "$folder" | tr '\n' ' ')" = \
      "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt pelk-split.exe pelk.exe survey.raw " ] ||
      fail "$name holds $(ls "$folder" | tr '\n' ' ')"
    check_notices "$folder/THIRD-PARTY-NOTICES.txt" nlohmann-json winpthreads mingw-w64-runtime gcc-runtime
    sed 's/$/\r/' "$root/LICENSE" | cmp -s - "$folder/LICENSE.txt" || fail "$name: LICENSE.txt"
    cmp -s "$sample" "$folder/survey.raw" || fail "$name: survey.raw"
    # Every line of the texts ends in CR LF, and README.txt names this version.
    for text in README.txt THIRD-PARTY-NOTICES.txt; do
      [ "$(grep -c "$(printf '\r')\$" "$folder/$text")" -eq "$(wc -l <"$folder/$text")" ] ||
        fail "$name: $text has lines without CR LF"
    done
    head -n 1 "$folder/README.txt" | grep -qF "Pelk $version" || fail "$name: README.txt version"
  done

  folder=$work/$(basename "$zip64" .zip)
  check_executables x86_64 pei-x86-64 "$folder"
  split_like_reference "$folder" "$WINE_RUN" "$folder/pelk-split.exe"
  check_executables i686 pei-i386 "$work/$(basename "$zip32" .zip)"
  echo "64-bit pelk-split.exe split the sample in its unpacked folder; machine types and imports hold"
}

# Machine type, subsystem and imported DLLs of both executables.
#   check_executables ARCH FORMAT FOLDER
check_executables() {
  for exe in pelk.exe pelk-split.exe; do
    file=$3/$exe
    "$1-w64-mingw32-objdump" -f "$file" | grep -q "file format $2\$" || fail "$file is no $2"
    headers=$("$1-w64-mingw32-objdump" -p "$file")
    case $exe in
      pelk.exe) subsystem="(Windows GUI)" ;;
      *) subsystem="(Windows CUI)" ;;
    esac
    echo "$headers" | grep -q "^Subsystem.*$subsystem" || fail "$file: subsystem is not $subsystem"
    foreign=$(echo "$headers" | sed -n 's/^\tDLL Name: //p' |
      grep -viE '^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|msvcrt|advapi32)\.dll$' || true)
    [ -z "$foreign" ] || fail "$file imports $foreign"
    "$1-w64-mingw32-nm" "$file" 2>&1 | grep -q "no symbols" || fail "$file has symbols"
    "$1-w64-mingw32-objdump" -h "$file" | grep -q ' \.debug' && fail "$file has debug sections"
    # Hardened: ASLR (high-entropy at 64 bits), DEP, and libssp's stack
    # protector linked in.
    flags="DYNAMIC_BASE NX_COMPAT"
    [ "$1" = x86_64 ] && flags="$flags HIGH_ENTROPY_VA"
    for flag in $flags; do
      echo "$headers" | sed -n '/^DllCharacteristics/,/^SizeOf/p' | grep -qw "$flag" || fail "$file is not $flag"
    done
    grep -aqF "*** stack smashing detected ***" "$file" || fail "$file has no stack protector"
    if [ "$exe" = pelk.exe ]; then
      grep -aqF "$home_page?from=Pelk" "$file" || fail "$file: the home page button is not $home_page"
    fi
    check_resources "$1" "$file"
    check_signature "$file"
  done
}

# The mingw builds compile with the stack protector and fortified calls.
check_windows_flags() {
  for build in "$root/build/windows-x64" "$root/build/windows-x86"; do
    grep -q '^CMAKE_CXX_FLAGS:STRING=.*-fstack-protector-strong -D_FORTIFY_SOURCE=2' "$build/CMakeCache.txt" ||
      fail "$build compiles without -fstack-protector-strong -D_FORTIFY_SOURCE=2"
  done
}

# An Authenticode signature that osslsigncode verifies against the
# throwaway certificate.
check_signature() {
  osslsigncode verify -CAfile "$PELK_SIGN_CERT" -in "$1" >"$work/verify.out" 2>&1 ||
    { cat "$work/verify.out" >&2; fail "$1: no valid signature"; }
}

# The installer's own manifest asks for the administrator and is DPI aware
# (NSIS writes it into the resources uncompressed).
check_installer_manifest() {
  python3 - "$installer" <<'EOF' || fail "the installer's manifest"
import re
import sys
import xml.etree.ElementTree as ET

manifests = re.findall(rb"<\?xml.{0,4000}?</assembly>", open(sys.argv[1], "rb").read(), re.S)
root = ET.fromstring(manifests[0])
aware = [e.text for e in root.iter("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")]
levels = [e.get("level") for e in root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
if (len(manifests), aware, levels) != (1, ["true"], ["requireAdministrator"]):
    sys.exit("manifests %d, dpiAware %s, level %s" % (len(manifests), aware, levels))
EOF
}

# The version resource (this version, the maker) and the manifest (Windows
# 7 to 11, asInvoker, long paths, no code page of its own) of an executable,
# read from the file as windres decompiles it.
#   check_resources ARCH FILE
check_resources() {
  "$1-w64-mingw32-windres" -i "$2" -O rc >"$work/resources.rc" || fail "$2: no resources"
  numbers=$(echo "$file_version" | sed 's/\./, /g')
  for line in " FILEVERSION $numbers" " PRODUCTVERSION $numbers" \
    "VALUE \"CompanyName\", \"$publisher\"" "VALUE \"LegalCopyright\", \"$copyright_notice\"" \
    "VALUE \"FileVersion\", \"$file_version\"" "VALUE \"ProductVersion\", \"$file_version\"" \
    "VALUE \"OriginalFilename\", \"$(basename "$2")\""; do
    sed 's/^ *\(VALUE\)/\1/' "$work/resources.rc" | grep -qxF "$line" || fail "$2: no $line in its version"
  done
  # The manifest's text, from the string lines of resource type 24.
  sed -n '/^1 24 /,/^END/p' "$work/resources.rc" | sed -n 's/^  "\(.*\)\\n"$/\1/p' | sed 's/""/"/g' \
    >"$work/manifest.xml"
  python3 - "$work/manifest.xml" <<'EOF' || fail "$2: manifest"
import sys
import xml.etree.ElementTree as ET

v1 = "{urn:schemas-microsoft-com:asm.v1}"
v3 = "{urn:schemas-microsoft-com:asm.v3}"
compat = "{urn:schemas-microsoft-com:compatibility.v1}"
settings_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
settings_2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"
root = ET.parse(sys.argv[1]).getroot()
problems = []
levels = [e.get("level") for e in root.iter(v3 + "requestedExecutionLevel")]
if levels != ["asInvoker"]:
    problems.append("execution level %s" % levels)
systems = {e.get("Id") for e in root.iter(compat + "supportedOS")}
wanted = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}
if systems != wanted:
    problems.append("supportedOS %s" % sorted(systems))
if [e.text for e in root.iter(settings_2016 + "longPathAware")] != ["true"]:
    problems.append("not longPathAware")
if list(root.iter(settings_2019 + "activeCodePage")):
    problems.append("an active code page")
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF
}

check_windows_flags
check_installer
check_installer_elsewhere
"$root/tests/release/installer_test.sh" "$installer"
check_zips
echo "== packages tested: $(cd "$dist" && ls | tr '\n' ' ')"
