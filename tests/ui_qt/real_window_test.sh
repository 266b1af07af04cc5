#!/bin/sh
# The pelk program itself under a bare X server, driven by synthetic key
# presses: arguments change nothing, Enter opens the file dialog, a typed
# path opens the raw file, Alt+S splits it into exactly what pelk-split
# makes of it, Alt+H without a browser shows nothing, and Esc ends the
# program with exit status 0.
#   real_window_test.sh PELK PELK_SPLIT RAW_FILE
set -eu
# Without an X server and xdotool the test cannot run: CTest counts it skipped.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
pelk=$1
pelk_split=$2
sample=$3

work=$(mktemp -d)
xvfb_pid=""
pelk_pid=""
cleanup() {
  for pid in $pelk_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to SECONDS for a command to succeed.
#   wait_for SECONDS COMMAND...
wait_for() {
  tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset QT_QPA_PLATFORM

mkdir "$work/window" "$work/cli"
cp "$sample" "$work/window/survey.raw"
cp "$sample" "$work/cli/survey.raw"
(cd "$work/cli" && "$pelk_split" survey.raw >/dev/null)

# pelk-split's options and a file name: the window must take none of them.
cd "$work/window"
"$pelk" --discard-sync --no-log stray.raw 2>"$work/pelk.err" &
pelk_pid=$!
window=$(timeout 10 xdotool search --sync --name '^Pelk v1\.03 Beta - ') || fail "no main window"
xdotool windowfocus --sync "$window"
xdotool key Return
dialog=$(timeout 10 xdotool search --sync --name '^Select one \*\.raw file$') || fail "no file dialog"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 2 "$work/window/survey.raw"
dialog_closed() { ! xdotool search --name '^Select one \*\.raw file$'; }
# The name box may offer a completion first, which takes one Return.
for _ in 1 2 3; do
  xdotool key Return
  if wait_for 5 dialog_closed; then break; fi
done
dialog_closed || fail "the file dialog did not take the typed path"

xdotool windowfocus --sync "$window"
xdotool key alt+s
# Esc waits for a split that has begun: the window handles no key meanwhile.
wait_for 10 cmp "$work/cli/Pelk.log" "$work/window/Pelk.log" || fail "no split after Alt+S"

# HomePage on a machine without a browser (Debian's base has none) shows
# nothing: no further window of pelk's.
pelk_windows() { xdotool search --onlyvisible --pid "$pelk_pid" | wc -l; }
[ "$(pelk_windows)" -eq 1 ] || fail "pelk shows $(pelk_windows) windows"
xdotool key alt+h
sleep 1
[ "$(pelk_windows)" -eq 1 ] || fail "HomePage showed a window"
kill -0 "$pelk_pid" || fail "pelk ended before Esc"
xdotool key Escape
# A sanitized build checks for leaks on its way out, which takes a while.
wait_for 30 sh -c "! kill -0 $pelk_pid" || fail "pelk still runs after Esc"
status=0
wait "$pelk_pid" || status=$?
pelk_pid=""
[ "$status" -eq 0 ] || { cat "$work/pelk.err" >&2; fail "exit status $status after Esc"; }

[ ! -e "$work/window/stray.raw" ] || fail "an argument was taken as a file"
[ "$(ls "$work/window")" = "$(ls "$work/cli")" ] || fail "other files: $(ls "$work/window")"
for file in "$work"/cli/*; do
  cmp "$file" "$work/window/$(basename "$file")" || fail "$(basename "$file") differs"
done
echo "pelk: opened, split like pelk-split, ended by Esc with status 0; files: $(ls "$work/cli" | tr '\n' ' ')"
