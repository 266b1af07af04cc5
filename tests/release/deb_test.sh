#!/bin/sh
# The Debian package: lintian (pedantic), desktop-file-validate and
# appstreamcli find nothing; the copyright file covers the code of others in
# it; apt-get finds its dependencies on this machine; installed by dpkg into
# a throwaway root, pelk-split splits the sample like the Linux build's,
# both man pages render, the bash completion completes and pelk shows its
# window (Xvfb); purged again, it leaves nothing in that root. This
# machine's /usr and dpkg database stay as they are.
#
#   deb_test.sh [DIST]   the package of DIST (dist/ by default), made by
#                        scripts/test-packages.sh (--build)
# shellcheck source=tests/release/release-lib.sh
. "$(dirname "$0")/release-lib.sh"
release_start "${1:-}"
xvfb_pid=""
pelk_pid=""
cleanup() {
  status=$?
  for pid in $pelk_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

env_file=$(release_env package)
# shellcheck disable=SC1090
. "$env_file"
version=$PELK_VERSION_TEXT
publisher=$PELK_PUBLISHER_NAME
home_page=$PELK_PUBLISHER_HOME_PAGE
copyright_notice=$PELK_COPYRIGHT_NOTICE
deb=$dist/pelk_${version}_amd64.deb
# The throwaway root that the package is installed into.
instroot=$work/root
make_reference

# dpkg on the throwaway root; its log goes into the test's folder, not
# this machine's /var/log.
#   in_root DPKG-ARGUMENT...
in_root() {
  dpkg --root="$instroot" --log="$work/dpkg.log" "$@" >"$work/dpkg.out" 2>&1 ||
    { cat "$work/dpkg.out" >&2; fail "dpkg $*"; }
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
  command=$(sed -n 's/^Exec=//p' "$instroot/usr/share/applications/pelk.desktop" | sed 's/ %f$//')
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  # The root's /usr/bin alone: the menu finds the command there.
  # shellcheck disable=SC2086
  (cd "$work" && exec env QT_QPA_PLATFORM=xcb PATH="$instroot/usr/bin" $command) &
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
  echo "== apt-get --simulate install $deb"
  # The dependencies as apt-get would meet them here, without installing
  # anything or taking dpkg's lock.
  apt-get --simulate -o Debug::NoLocking=1 install --no-install-recommends "$deb" >"$work/apt.out" 2>&1 ||
    { cat "$work/apt.out" >&2; fail "apt-get cannot install $(basename "$deb") here"; }
  grep -q "^Inst pelk " "$work/apt.out" || fail "apt-get would not install pelk: $(cat "$work/apt.out")"

  # dpkg installs into the root and keeps its database there. That
  # database holds no other package, so the dependencies checked above are
  # forced; and the root has no shell for maintainer scripts to run in.
  echo "== dpkg --root=$instroot --install $deb"
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx '\./\|\./control\|\./md5sums' || true)
  [ -z "$control" ] || fail "the package has maintainer scripts, which its test cannot run: $control"
  mkdir -p "$instroot/var/lib/dpkg/info" "$instroot/var/lib/dpkg/updates"
  : >"$instroot/var/lib/dpkg/status"
  in_root --force-depends --install "$deb"
  [ "$(dpkg-query --root="$instroot" -W -f='${Status}' pelk)" = "install ok installed" ] ||
    fail "pelk is not installed in the root"
  [ "$("$instroot/usr/bin/pelk-split" --version)" = "pelk-split (Pelk) $version" ] || fail "installed --version"
  split_like_reference "$work/deb-split" "$instroot/usr/bin/pelk-split"
  # man finds each page by its name where the package put it.
  for page in pelk-split pelk; do
    LC_ALL=C.UTF-8 MANWIDTH=80 MANPATH="$instroot/usr/share/man" man --warnings "$page" \
      >"$work/$page.txt" 2>"$work/$page.err" || fail "man $page"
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
  completion=$instroot/usr/share/bash-completion/completions/pelk-split
  [ -f "$completion" ] || fail "no $completion"
  offered=$(bash --norc -c '. "$1"; COMP_WORDS=(pelk-split --dry); COMP_CWORD=1
    _pelk_split; echo "${COMPREPLY[*]}"' bash "$completion")
  [ "$offered" = "--dry-run" ] || fail "the installed completion offers \"$offered\" for --dry"
  check_installed_window
  echo "== dpkg --root=$instroot --purge pelk"
  in_root --purge pelk
  # Every file and folder of the package is gone: the root holds dpkg's
  # own files alone.
  left=$(cd "$instroot" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg' \
    ! -path './var/lib/dpkg/*')
  [ -z "$left" ] || fail "the purge left $(echo "$left" | tr '\n' ' ')"
  echo "installed, used and purged: pelk-split split the sample, man pages, window shown"
}

check_deb_files
check_installed_deb
