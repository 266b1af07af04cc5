#!/bin/sh
# The static tarball: unpacked alone, pelk-split needs no shared library and
# splits the sample like the Linux build's with an empty environment; its
# bash completion, loaded as its README.txt says, completes in a real
# terminal (tmux); its notice offers the C library's source and names
# Pelk's, and its commands, followed literally, make the same bytes
# (tests/release/relink_test.sh).
#
#   static_test.sh [DIST]   the tarball and source file of DIST (dist/ by
#                           default), made by scripts/test-packages.sh (--build)
# shellcheck source=tests/release/release-lib.sh
. "$(dirname "$0")/release-lib.sh"
release_start "${1:-}"
# A tmux server of the test's own, for the terminal the completion is
# tried in.
tmux_server=pelk-static-$$
trap 'tmux -L "$tmux_server" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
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
    "LGPL-2.1.txt LICENSE README.txt THIRD-PARTY-NOTICES.txt glibc-copyright.txt pelk-split pelk-split.1 pelk-split.bash-completion " ] ||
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
  check_completion
  # The notice's commands make this very program again, and its link
  # command links it anew.
  "$root/tests/release/relink_test.sh" "$tarball" "$source_file"
}

# The bash completion at the Tab key, in bash in a real terminal, set up
# as README.txt says: sourced into a bash without bash-completion, for
# pelk-split started by its path; and installed for the user, where the
# bash-completion of this machine loads it for pelk-split on the PATH.
check_completion() {
  unpacked=$work/static/$PELK_TARBALL_NAME
  readme_line() {
    line=$(grep -x "    $1" "$unpacked/README.txt" | sed 's/^ *//' | head -n 1)
    [ -n "$line" ] || fail "the tarball's README.txt has no line \"$1\""
    echo "$line"
  }
  session=0
  # A bash of its own in a new terminal, in FOLDER, with no start-up files
  # and no history file.
  #   terminal FOLDER VARIABLE=VALUE...
  terminal() {
    session=$((session + 1))
    folder_of_shell=$1
    shift
    tmux -L "$tmux_server" new-session -d -s "$session" -x 200 -y 20 -c "$folder_of_shell" \
      env -i TERM=screen PS1='$ ' HISTFILE= "$@" bash --norc --noprofile
    prompt
  }
  # Waits for the prompt on an empty line: keys typed before would be shown
  # by the terminal as well as by bash.
  prompt() {
    wait_for 10 sh -c "[ \"\$(tmux -L '$tmux_server' capture-pane -p -t '$session' | grep -v '^\$' | tail -n 1)\" = '\$' ]" ||
      fail "no prompt: $(tmux -L "$tmux_server" capture-pane -p -t "$session")"
  }
  # Types LINE into the terminal and Enter.
  type_line() {
    tmux -L "$tmux_server" send-keys -t "$session" -l "$1"
    tmux -L "$tmux_server" send-keys -t "$session" Enter
    prompt
  }
  # Types LINE, then Tab: the terminal's line must read "$ SHOWN".
  #   tab LINE SHOWN
  tab() {
    tmux -L "$tmux_server" send-keys -t "$session" -l "$1"
    tmux -L "$tmux_server" send-keys -t "$session" Tab
    wait_for 10 sh -c "tmux -L '$tmux_server' capture-pane -p -t '$session' | grep -qxF -- '\$ $2'" ||
      fail "Tab after \"$1\" shows: $(tmux -L "$tmux_server" capture-pane -p -t "$session" | grep -v '^$' | tail -n 1)"
    tmux -L "$tmux_server" send-keys -t "$session" C-u
  }

  load=$(readme_line '\. \./pelk-split\.bash-completion')
  install_for_user=$(readme_line 'install .* ~/\.local/share/bash-completion/.*')
  terminal "$unpacked" HOME="$work" PATH=/usr/bin:/bin
  type_line "$load"
  type_line "cd '$work/static-split'"
  tab "$program --dry" "$program --dry-run"
  tab "$program --output-dir ../ref" "$program --output-dir ../reference/"
  tab "$program surv" "$program survey.raw"

  home=$work/home
  mkdir -p "$home/.local/bin"
  cp "$program" "$home/.local/bin/"
  (cd "$unpacked" && HOME=$home sh -c "$install_for_user")
  terminal "$work/static-split" HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin"
  # As Debian's ~/.bashrc loads it.
  type_line ". /usr/share/bash-completion/bash_completion"
  tab "pelk-split --dry" "pelk-split --dry-run"
  tab "pelk-split surv" "pelk-split survey.raw"
  echo "the completion completes options, folders and raw files at the Tab key, sourced and loaded by bash-completion"
}

check_static_tarball
