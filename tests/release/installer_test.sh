#!/bin/sh
# The Windows installer and uninstaller under Wine, in a fresh prefix of
# their own, as an administrator meets them:
#   Pelk running   started by a Z:\ path, by a relative path, or
#                  pelk-split.exe waiting to write its status lines into a
#                  pipe that nobody reads: setup.exe /S and uninstall.exe /S end with 32 and
#                  leave every file, the shortcut, the Apps entry and the
#                  PATH as they were; interactive, the installer asks to
#                  close Pelk and installs after Retry, and its last page
#                  starts Pelk through Explorer, as the desktop's user;
#                  with Pelk ended, /S installs and starts nothing, and
#                  uninstall.exe /S has removed everything but itself when
#                  it returns, and itself right after
#   the PATH       /PATH=1 (and no /PATH=) appends the folder to a PATH of
#                  2,000 characters once (installed twice, too), before
#                  the ";" that ends a PATH, and creates a missing PATH;
#                  the uninstall gives the PATH back byte for byte (a
#                  missing one stays missing), also when the user has put
#                  the folder in front of it since, in another case or the
#                  same spelling: that entry stays. /PATH=0, a PATH that
#                  already holds the folder, PATHs too long for it, and a
#                  folder with a ";" in its name are left alone; any other
#                  /PATH= value is refused. With Wine's own PATH, a new
#                  console finds pelk-split (Wine cuts a longer PATH to
#                  about 1,000 characters when it makes a process's
#                  environment).
#
#   installer_test.sh [INSTALLER]   dist/'s installer by default
#   installer_test.sh --make        builds the 64-bit programs and an
#                                   unsigned installer first (no dist/)
# tests/release/windows_test.sh runs it on the release's installer.
set -eu
export LC_ALL=C
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/test-lib.sh"
env_file=$root/build/windows-x64/release/release.env
[ -f "$env_file" ] || fail "no $env_file: run scripts/build-windows.sh"

work=$(mktemp -d)
holder_pid=""
split_pid=""
setup_pid=""
. "$root/scripts/wine-session.sh"
. "$root/tests/release/installer-session.sh"
cleanup() {
  status=$?
  for pid in $split_pid $holder_pid $setup_pid; do kill "$pid" 2>/dev/null || true; done
  wine_session_stop
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Built first, so that the names read below are this build's.
if [ "${1:-}" = --make ]; then
  cmake --build "$root/build/windows-x64" --target pelk-release >/dev/null
fi
# shellcheck disable=SC1090
. "$env_file"
case ${1:-} in
  --make)
    installer=$work/$PELK_INSTALLER_NAME.exe
    makensis -V2 -WX -DOUTFILE="$installer" "$root/build/windows-x64/release/pelk.nsi" ||
      fail "makensis"
    ;;
  "") installer=$root/dist/$PELK_INSTALLER_NAME.exe ;;
  *) installer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") ;;
esac
[ -f "$installer" ] || fail "no $installer"
staged=$root/build/windows-x64/release/$PELK_PORTABLE_NAME

installer_session_start "$work"
environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
uninstaller='C:\Program Files\Pelk\uninstall.exe'
caption=$(printf '%s' "$PELK_CAPTION_PREFIX$PELK_PUBLISHER_NAME" | sed 's/[].[\\*^$]/\\&/g')

# Runs a Windows program; its exit status is in $status.
run() {
  status=0
  "$WINE_RUN" "$@" || status=$?
}

# The system PATH as the registry holds it.
system_path() {
  wine reg query "$environment_key" /v Path | tr -d '\r' |
    sed -n 's/^ *Path  *REG_[A-Z_]*  *//p'
}

# The Windows processes, one a line: name, parent's process id, process id.
windows_processes() {
  wine wmic process get Name,ParentProcessId,ProcessId 2>/dev/null | iconv -f UTF-16 -t UTF-8 |
    tr -d '\r' | sed -n '2,$s/  */ /gp'
}

# True when the registry holds no system PATH at all.
no_system_path() {
  ! wine reg query "$environment_key" /v Path >/dev/null 2>&1
}

# Sets the system PATH, of the type Windows gives it (REG_EXPAND_SZ),
# through a registry file: reg add takes no value longer than a command
# line. REGEDIT4 takes the type's bytes in the ANSI code page.
set_system_path() {
  printf 'REGEDIT4\r\n\r\n[%s]\r\n"Path"=hex(2):%s,00\r\n' \
    "$(echo "$environment_key" | sed 's/^HKLM/HKEY_LOCAL_MACHINE/')" \
    "$(printf '%s' "$1" | od -An -v -tx1 | tr -s ' \n' ',,' | sed 's/^,//; s/,$//')" >"$work/path.reg"
  wine regedit /S "$(winepath -w "$work/path.reg")" || fail "regedit"
  [ "$(system_path)" = "$1" ] || fail "the PATH was not set to the ${#1} characters asked"
}

# A PATH of LENGTH characters: Wine's own, then folders of tools.
long_path() {
  python3 - "$1" "$wine_path" <<'EOF'
import sys
length, path = int(sys.argv[1]), sys.argv[2]
n = 0
while len(path) < length:
    n += 1
    path += ";C:\\Tools\\t%05d" % n
print(path[:length].rstrip(";\\"), end="")
EOF
}

# Everything an install consists of: the files (a file written again gets
# a new change time, even with the same bytes), the shortcut, the Apps
# entry and the PATH.
installation() {
  (cd "$instdir" && stat -c '%n %s %Z' *)
  stat -c '%n %s %Z' "$shortcut"
  wine reg query "$uninstall_key" | tr -d '\r'
  system_path
}

# Keeps Pelk running in one of three ways until stop_holder:
#   z-path      pelk.exe started by its Z:\ path (the Unix path's drive)
#   relative    pelk.exe started by a path relative to Program Files
#   split-pipe  pelk-split.exe writing into a full pipe that nobody reads (a
#               raw file cannot be a pipe: pelk-split refuses it)
start_holder() {
  case $1 in
    z-path)
      wine "Z:$(printf '%s' "$instdir/pelk.exe" | tr / '\\')" </dev/null >/dev/null 2>&1 &
      holder_pid=$!
      timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" >/dev/null ||
        fail "pelk.exe started by its Z: path shows no window"
      ;;
    relative)
      (cd "$drive_c/Program Files" && exec wine 'Pelk\pelk.exe' </dev/null >/dev/null 2>&1) &
      holder_pid=$!
      timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" >/dev/null ||
        fail "pelk.exe started by a relative path shows no window"
      ;;
    split-pipe)
      # A survey of 200 lines (keys of four characters, as files are
      # named) gives more status lines than a pipe of one page holds:
      # pelk-split.exe waits in its write for a reader that never comes.
      mkdir -p "$work/many-lines"
      python3 - "$root/samples/survey.raw" "$work/many-lines/survey.raw" <<'EOF'
import sys
blocks = [open(sys.argv[1]).read().rstrip("\n") + "\n\n"]
for n in range(200):
    blocks.append("%6d\nCR       survey 2026-11\nOPER    tx dipole A1-B1\nSurvey line  :     %04d"
                  "  station  1000  spacing 25 m\n\n" % (38 + n, n))
open(sys.argv[2], "w").write("".join(blocks))
EOF
      rm -f "$work/holder.out"
      (cd "$work/many-lines" && exec python3 -c '
import fcntl, os, subprocess, sys
read, write = os.pipe()
fcntl.fcntl(write, 1031, 4096)  # F_SETPIPE_SZ: one page
split = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=write)
os.close(write)
os.read(read, 1)  # it runs: it wrote
print("writing", split.pid, flush=True)
split.wait()
print("ended", flush=True)
' wine 'C:\Program Files\Pelk\pelk-split.exe' survey.raw >"$work/holder.out" 2>"$work/holder.err") &
      holder_pid=$!
      wait_for 60 grep -q writing "$work/holder.out" ||
        fail "pelk-split.exe wrote nothing: $(cat "$work/holder.err")"
      # Ended by its own process id, as the Task Manager ends it.
      split_pid=$(sed -n 's/^writing //p' "$work/holder.out")
      ;;
  esac
}

stop_holder() {
  if [ -n "$split_pid" ]; then
    kill "$split_pid"
    split_pid=""
  fi
  kill "$holder_pid" 2>/dev/null || true
  wait "$holder_pid" 2>/dev/null || true
  holder_pid=""
  wait_for 30 sh -c "! xdotool search --onlyvisible --name '^$caption\$'" || fail "pelk.exe still shows its window"
}

# While Pelk runs, however it was started, neither a silent update nor a
# silent uninstall changes anything: both end with 32.
check_refused_while_running() {
  echo "== while Pelk runs: setup.exe /S and uninstall.exe /S end with 32 and change nothing"
  run "$installer" /S /PATH=1
  [ "$status" -eq 0 ] || fail "the install ended with status $status"
  installation >"$work/installation-before"
  for way in z-path relative split-pipe; do
    start_holder "$way"
    run "$installer" /S
    [ "$status" -eq 32 ] || fail "$way: a silent update ended with status $status, not 32"
    installation | diff "$work/installation-before" - || fail "$way: the refused update changed the installation"
    # Run as a user types it: no _?=, so the uninstaller's own status.
    run "$uninstaller" /S
    [ "$status" -eq 32 ] || fail "$way: a silent uninstall ended with status $status, not 32"
    installation | diff "$work/installation-before" - || fail "$way: the refused uninstall changed the installation"
    if [ "$way" = split-pipe ]; then
      ! grep -q ended "$work/holder.out" ||
        fail "pelk-split.exe ended before the installer was tried: $(cat "$work/holder.err")"
    fi
    stop_holder
    echo "$way: 32, 32, nothing changed"
  done
}

# Interactive, the installer asks to close Pelk and waits; after Pelk ended
# and Retry was chosen it installs. Its last page starts Pelk ("Start
# Pelk" is checked), as the user of the desktop: Explorer starts it, not
# the installer, which runs as administrator.
check_interactive_update() {
  echo "== while Pelk runs: the interactive installer asks, installs after Retry and starts Pelk as the user"
  start_holder z-path
  "$WINE_RUN" "$installer" </dev/null >/dev/null 2>&1 &
  setup_pid=$!
  setup_caption="^Pelk $(echo "$PELK_VERSION_TEXT" | sed 's/\./\\./g') Setup"
  setup_window=$(timeout 60 xdotool search --sync --onlyvisible --name "$setup_caption" | head -n 1) ||
    fail "the installer shows no window"
  # Enter takes the licence, the check box of the PATH and the folder.
  xdotool windowfocus --sync "$setup_window" key Return key Return key Return
  wait_for 60 sh -c "[ \$(xdotool search --onlyvisible --name '$setup_caption' | wc -l) -eq 2 ]" ||
    fail "no box asks to close the running Pelk"
  installation | diff "$work/installation-before" - || fail "the update changed the installation before Retry"
  stop_holder
  box=$(xdotool search --onlyvisible --name "$setup_caption" | grep -vx "$setup_window" | head -n 1)
  xdotool windowfocus --sync "$box" key Return
  finish "$setup_pid" "$setup_window" "^$caption\$"
  setup_pid=""
  [ "$status" -eq 0 ] || fail "the interactive update ended with status $status"
  installation | diff "$work/installation-before" - >/dev/null && fail "the update after Retry installed nothing"
  for file in pelk.exe pelk-split.exe; do
    cmp -s "$staged/$file" "$instdir/$file" || fail "updated $file differs from the build's"
  done
  timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" >"$work/pelk-window" ||
    fail "the last page started no Pelk"
  pelk_window=$(head -n 1 "$work/pelk-window")
  windows_processes >"$work/processes"
  parent=$(awk '$1 == "pelk.exe" { print $2 }' "$work/processes")
  [ "$(awk -v id="$parent" '$3 == id { print $1 }' "$work/processes")" = explorer.exe ] ||
    fail "Pelk was not started by Explorer: $(cat "$work/processes")"
  xdotool windowfocus --sync "$pelk_window" key Escape
  wait_for 30 sh -c "! xdotool search --onlyvisible --name '^$caption\$'" || fail "Pelk shows its window after Esc"
  echo "asked, installed after Retry, Pelk started by Explorer"
}

# Enter on the last page (Finish, or Close) ends the program; on the page
# before it, while the files are written, Enter does nothing. With a
# caption, no Enter follows once a window of that caption shows (Pelk,
# started from the last page, must not get one). Sets $status.
#   finish PID WINDOW [CAPTION]
finish() {
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || break
    if [ -n "${3:-}" ] && xdotool search --onlyvisible --name "$3" >/dev/null 2>&1; then
      break
    fi
    xdotool windowfocus --sync "$2" key Return 2>/dev/null || true
    sleep 0.1
  done
  status=0
  wait "$1" || status=$?
}

# With Pelk ended, a silent update installs; the uninstaller has removed
# everything when it returns, silent or not.
check_after_pelk_ended() {
  echo "== Pelk ended: setup.exe /S installs and starts nothing, uninstall.exe removes everything before it returns"
  run "$installer" /S
  [ "$status" -eq 0 ] || fail "a silent update with no Pelk running ended with status $status"
  # A program the installer starts runs before the installer ends.
  ! windows_processes | grep -q '^pelk\.exe ' || fail "the silent install started Pelk"
  run "$uninstaller" /S
  [ "$status" -eq 0 ] || fail "the silent uninstall ended with status $status"
  # uninstall.exe itself, and with it the folder, go right after it ended.
  [ "$(ls "$instdir" | grep -vx uninstall.exe)" = "" ] || fail "files stay when uninstall.exe /S returned"
  [ ! -e "$shortcut" ] || fail "the shortcut stays when uninstall.exe /S returned"
  ! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the Apps entry stays when uninstall.exe /S returned"
  wait_for 30 uninstalled || fail "the folder stays after the uninstall"
  run "$installer" /S
  [ "$status" -eq 0 ] || fail "the install ended with status $status"
  "$WINE_RUN" "$uninstaller" </dev/null >/dev/null 2>&1 &
  setup_pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Pelk .* Uninstall" | head -n 1) ||
    fail "the uninstaller shows no window"
  finish "$setup_pid" "$window"
  setup_pid=""
  [ "$status" -eq 0 ] || fail "the interactive uninstall ended with status $status"
  wait_for 30 uninstalled || fail "files, shortcut or Apps entry stay after the interactive uninstall"
  echo "installed; uninstalled silently and interactively, nothing left"
}

# The PATH before an install, what the install must make of it, the
# install's options, and an entry of the same folder that the user puts in
# front of the PATH after the install (- for none): each case installs,
# checks, uninstalls and finds the PATH as it was, with the user's entry.
check_path() {
  echo "== the system PATH"
  entry='C:\Program Files\Pelk'
  path2000=$(long_path 2000)
  [ ${#path2000} -eq 2000 ] || fail "the test's PATH has ${#path2000} characters"
  while read -r name before option expected users_entry; do
    case $before in
      wine) before=$wine_path ;;
      2000) before=$path2000 ;;
      2000-with-entry) before="$path2000;c:\\program files\\pelk\\;C:\\Tools\\after" ;;
      2000-ending-in-semicolon) before="$path2000;" ;;
      32766-with-entry) before=$(long_path $((32766 - 1 - ${#entry}))) ;;
      32766-less-entry) before=$(long_path $((32766 - ${#entry}))) ;;
      40000) before=$(long_path 40000) ;;
      missing) before="" ;;
    esac
    [ "$option" = - ] && option=""
    case $expected in
      appended) expected="$before;$entry" ;;
      appended-before-semicolon) expected="${before%;};$entry;" ;;
      alone) expected=$entry ;;
      unchanged) expected=$before ;;
    esac
    if [ "$name" = missing ]; then
      wine reg delete "$environment_key" /v Path /f >/dev/null 2>&1 || fail "reg delete Path"
    else
      set_system_path "$before"
    fi
    # shellcheck disable=SC2086
    run "$installer" /S $option
    [ "$status" -eq 0 ] || fail "$name: the install ended with status $status"
    [ "$(system_path)" = "$expected" ] || fail "$name: the PATH after the install is not as it should be"
    if [ "$name" != too-long ]; then
      wine reg query "$environment_key" /v Path | grep -q REG_EXPAND_SZ || fail "$name: the PATH's type changed"
    fi
    if [ "$name" = added ]; then
      # Installed again (an update): still one entry.
      # shellcheck disable=SC2086
      run "$installer" /S $option
      [ "$status" -eq 0 ] || fail "$name: the second install ended with status $status"
      [ "$(system_path)" = "$expected" ] || fail "$name: the PATH after the second install differs"
    fi
    if [ "$name" = console ]; then
      [ "$(wine cmd /c pelk-split --version 2>/dev/null | tr -d '\r')" = "pelk-split (Pelk) $PELK_VERSION_TEXT" ] ||
        fail "a new console does not find pelk-split on the PATH"
    fi
    if [ "$users_entry" != - ]; then
      set_system_path "$users_entry;$expected"
      before="$users_entry;$before"
    fi
    # As the installer runs it for an update: without the copy of itself
    # that deletes uninstall.exe once it ended, which could delete the one
    # of the next case's install.
    run "$uninstaller" /S /FOR-UPDATE
    [ "$status" -eq 0 ] || fail "$name: the uninstall ended with status $status"
    if [ "$name" = missing ]; then
      no_system_path || fail "$name: the uninstall left a PATH of \"$(system_path)\""
    else
      [ "$(system_path)" = "$before" ] || fail "$name: the uninstall did not give the PATH back"
    fi
    echo "$name: ${#before} characters, as expected"
  done <<EOF
added 2000 /PATH=1 appended -
console wine /PATH=1 appended -
by-default 2000 - appended -
not-asked 2000 /PATH=0 unchanged -
already-there 2000-with-entry /PATH=1 unchanged -
ending-in-semicolon 2000-ending-in-semicolon /PATH=1 appended-before-semicolon -
missing missing /PATH=1 alone -
users-entry-in-front 2000 /PATH=1 appended c:\program files\pelk
users-same-entry-in-front 2000 /PATH=1 appended C:\Program Files\Pelk
longest 32766-with-entry /PATH=1 appended -
too-long-with-it 32766-less-entry /PATH=1 unchanged -
too-long 40000 /PATH=1 unchanged -
EOF
  # What /FOR-UPDATE leaves: uninstall.exe in its folder.
  rm -r "$instdir"

  # A folder whose name holds a ";" would be two entries on the PATH.
  set_system_path "$path2000"
  run "$installer" /S /PATH=1 '/D=C:\Semi;colon'
  [ "$status" -eq 0 ] || fail "into a folder with a ;: the install ended with status $status"
  [ "$(system_path)" = "$path2000" ] || fail "a folder with a ; was put on the PATH"
  run 'C:\Semi;colon\uninstall.exe' /S
  [ "$status" -eq 0 ] || fail "from a folder with a ;: the uninstall ended with status $status"
  echo "a folder with a ;: installed, the PATH left alone"

  run "$installer" /S /PATH=yes
  [ "$status" -eq 87 ] || fail "/PATH=yes: the installer ended with status $status, not 87"
  [ ! -e "$instdir" ] || fail "/PATH=yes: something was installed: $(ls -la "$instdir")"
  set_system_path "$wine_path"
}

wine_path=$(system_path)
check_path
check_refused_while_running
check_interactive_update
check_after_pelk_ended
echo "== installer tested: $(basename "$installer")"
