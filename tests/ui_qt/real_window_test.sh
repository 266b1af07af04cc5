#!/bin/sh
# The pelk program itself under a bare X server, driven by synthetic key
# presses to whatever window has the focus. Every scenario starts pelk with
# arguments (which change nothing), presses Enter (the default button,
# "Open RAW") and types the raw file's path into the file dialog.
#   split: Enter again splits (the focus has gone on to "Split!!"); the files
#          are exactly what pelk-split makes of the raw file, Alt+H without a
#          browser shows nothing, and Esc ends pelk with exit status 0.
#   fatal: Alt+S splits; an existing Pelk.log that cannot be written
#          (immutable) brings up the run-time error box; dismissing it ends
#          pelk with status 47.
#   live:  Enter splits a long generated file; while the split runs, a
#          window laid over the status list and taken away again leaves no
#          trace. Esc ends pelk once the split is through (an Esc pressed
#          before that is dropped, and pressed again).
#   dropped: through AT-SPI in a D-Bus session of its own, Return, Escape,
#          Alt+E and a click on "Exit" given during the split of a 150 MB
#          file are dropped: after the split pelk still runs, its status
#          list shows the summary, not its first line (atspi_dropped.py),
#          and Esc ends it.
#   frame: under a window manager (openbox) the window with its frame sits
#          in the middle of the screen; Esc ends pelk.
#   keys:  the open started from a toggled check box with Enter, or with
#          Alt+O: in each case the next Enter splits and the one after it
#          ends pelk; the files are what pelk-split makes with that option.
#   caption: during the split of a 150 MB file the caption, read from
#          outside, shows a rising percentage of the file read; afterwards
#          it is the start caption again.
#   handed: pelk FILE, and FILE dropped onto the window (XDND), then Enter,
#          Enter: the files of the split through the file dialog. Two files,
#          an option, a missing file, a pipe, a device, a folder, a drop
#          while a file is open: a box, and the window goes on as before.
#          pelk -h: the usage on standard output, and no window.
#   protected: the raw file's folder takes no new file (immutable): pelk
#          says so in a box, then asks for a folder for the outputs, before
#          it opens anything. Through the file dialog, Esc in the folder
#          dialog leaves the window Ready with nothing written; pelk FILE, a
#          folder's path typed into the folder dialog (without a final
#          slash, with one, again as the dialog remembers its last use),
#          Enter: there the files of a split beside a writable copy.
#   accessible: through AT-SPI in a D-Bus session of its own, the status
#          list is named "Status", and each line a split appends is told as
#          a child added to it (atspi_status.py).
#
#   real_window_test.sh split|fatal|live|dropped|frame|keys|handed|caption|protected|accessible PELK PELK_SPLIT RAW_FILE [MAKE_LARGE_SURVEY]
set -eu
# Without an X server and xdotool the test cannot run: CTest counts it skipped.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
scenario=$1
pelk=$2
pelk_split=$3
sample=$4
make_large_survey=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
xvfb_pid=""
pelk_pid=""
wm_pid=""
immutable=""
cleanup() {
  for pid in $pelk_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  [ -z "$immutable" ] || chattr -i "$immutable"
  rm -rf "$work"
}
trap cleanup EXIT

. "$here/../../scripts/test-lib.sh"

start_x_server() {
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  unset QT_QPA_PLATFORM
}

dialog_closed() { ! xdotool search --name '^Select one \*\.raw file$'; }

# Starts pelk in the current folder with the given arguments, its window
# focused. Sets pelk_pid and window.
start_pelk() {
  "$pelk" "$@" 2>"$work/pelk.err" &
  pelk_pid=$!
  window=$(timeout 10 xdotool search --sync --name '^Pelk v1\.03 Beta - ') || fail "no main window"
  xdotool windowfocus --sync "$window"
}

# Gives WINDOW the keyboard focus and waits until it has it.
#   focus WINDOW WHAT
focus() {
  xdotool windowfocus --sync "$1"
  wait_for 10 sh -c "[ \"\$(xdotool getwindowfocus)\" = $1 ]" ||
    fail "$2 has no focus"
}

# The file dialog that the last key brought up, once it is shown and has the
# keyboard focus: keys sent before would go to the window under it. Sets
# dialog.
focus_file_dialog() {
  dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Select one \*\.raw file$') ||
    fail "$1: no file dialog"
  focus "$dialog" "$1: the file dialog"
}

# Types a path into the file dialog that the last key brought up.
type_into_file_dialog() {
  focus_file_dialog "typing $1"
  xdotool type --delay 2 "$1"
  # The name box may offer a completion first, which takes one Return.
  for _ in 1 2 3; do
    xdotool key Return
    if wait_for 5 dialog_closed; then break; fi
  done
  dialog_closed || fail "the file dialog did not take the typed path"
}

# Starts pelk in the current folder, opens RAW through the file dialog and
# splits with the given key.
#   open_and_split RAW_FILE KEY
open_and_split() {
  start_pelk
  xdotool key Return
  type_into_file_dialog "$1"
  xdotool windowfocus --sync "$window"
  xdotool key "$2"
}

# Presses KEY until pelk ends: one pressed while a split still holds the
# window (flushing its files, say) is dropped. Sets status to pelk's exit
# status.
press_until_pelk_ends() {
  for _ in $(seq 60); do
    xdotool key "$1"
    if wait_for 2 sh -c "! kill -0 $pelk_pid"; then break; fi
  done
  wait_for_pelk
}

# Waits for pelk to end (a sanitized build checks for leaks on its way out,
# which takes a while) and sets status to its exit status.
wait_for_pelk() {
  wait_for 30 sh -c "! kill -0 $pelk_pid" || fail "pelk still runs"
  status=0
  wait "$pelk_pid" || status=$?
  pelk_pid=""
}

pelk_windows() { xdotool search --onlyvisible --pid "$pelk_pid" | wc -l; }

split_scenario() {
  # The file dialog shows the current folder at first: one whose name is
  # one letter, typed in one stroke, is the one Qt's dialog kept selected.
  mkdir "$work/w" "$work/cli"
  cp "$sample" "$work/w/survey.raw"
  cp "$sample" "$work/cli/survey.raw"
  (cd "$work/cli" && "$pelk_split" survey.raw >/dev/null)
  cd "$work/w"
  open_and_split "$work/w/survey.raw" Return
  wait_for 10 cmp "$work/cli/Pelk.log" "$work/w/Pelk.log" || fail "no split after Enter"

  # HomePage on a machine without a browser (Debian's base has none) shows
  # nothing: no further window of pelk's.
  [ "$(pelk_windows)" -eq 1 ] || fail "pelk shows $(pelk_windows) windows"
  xdotool key alt+h
  sleep 1
  [ "$(pelk_windows)" -eq 1 ] || fail "HomePage showed a window"

  kill -0 "$pelk_pid" || fail "pelk ended before Esc"
  press_until_pelk_ends Escape
  [ "$status" -eq 0 ] || { cat "$work/pelk.err" >&2; fail "exit status $status after Esc"; }

  [ "$(ls "$work/w")" = "$(ls "$work/cli")" ] || fail "other files: $(ls "$work/w")"
  for file in "$work"/cli/*; do
    cmp "$file" "$work/w/$(basename "$file")" || fail "$(basename "$file") differs"
  done
  echo "split like pelk-split, Esc ended pelk with status 0: $(ls "$work/cli" | tr '\n' ' ')"
}

fatal_scenario() {
  mkdir "$work/window"
  cp "$sample" "$work/window/survey.raw"
  printf 'an old log\r\n' >"$work/window/Pelk.log"
  # Root writes read-only files; an immutable one it cannot write either.
  chattr +i "$work/window/Pelk.log" 2>/dev/null || { echo "chattr +i is not possible here"; exit 77; }
  immutable=$work/window/Pelk.log
  cd "$work/window"
  open_and_split "$work/window/survey.raw" alt+s
  box=$(timeout 10 xdotool search --sync --name '^Pelk run-time error$') || fail "no run-time error box"
  xdotool windowfocus --sync "$box"
  kill -0 "$pelk_pid" || fail "pelk ended before the box was dismissed"
  xdotool key Return
  wait_for_pelk
  [ "$status" -eq 47 ] || { cat "$work/pelk.err" >&2; fail "exit status $status after the box"; }
  [ "$(cat "$work/window/Pelk.log")" = "$(printf 'an old log\r')" ] || fail "Pelk.log changed"
  echo "the run-time error box came up; dismissed, pelk ended with status 47"
}

file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }

live_scenario() {
  mkdir "$work/window"
  # Long enough for a split of some seconds in a debug build.
  "$make_large_survey" "$work/window/long.raw" 60000
  cd "$work/window"
  open_and_split "$work/window/long.raw" Return
  wait_for 10 test -s "$work/window/Pelk.log" || fail "no split after Enter"
  # Inside the status list, in the window's pixels.
  python3 "$here/x_cover.py" "$window" 40 40 160 120 1.5 || fail "the list kept the cover's picture"
  log_at_check=$(file_size Pelk.log)
  press_until_pelk_ends Escape
  [ "$status" -eq 0 ] || { cat "$work/pelk.err" >&2; fail "exit status $status after Esc"; }
  log_at_end=$(file_size Pelk.log)
  [ "$log_at_check" -lt "$log_at_end" ] || fail "the split had ended before the check"
  [ "$(tail -n 1 Pelk.log | awk '{print $2}')" = 60000 ] || fail "the split was cut short"
  echo "the list painted itself again while the split ran ($log_at_check of $log_at_end log bytes)"
}

dropped_scenario() {
  command -v dbus-run-session >/dev/null &&
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "no D-Bus session or AT-SPI here"; exit 77; }
  mkdir "$work/window"
  "$make_large_survey" "$work/window/long.raw" 100000  # 150 MB
  cd "$work/window"
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 XDG_RUNTIME_DIR=$work dbus-run-session -- sh -c '
    "$1" long.raw 2>"$2/pelk.err" &
    pid=$!
    window=$(timeout 10 xdotool search --sync --name "^Pelk v1\.03 Beta - ") || exit 2
    xdotool windowfocus --sync "$window"
    /usr/bin/python3 "$3/atspi_dropped.py" "$pid" Pelk.log
    result=$?
    . "$3/escape_until_ended.sh"
    exit $result' sh "$pelk" "$work" "$here" 2>"$work/session.err" ||
    { cat "$work/pelk.err" "$work/session.err" >&2; fail "input given during the split was not dropped, or the summary not shown"; }
}

frame_scenario() {
  command -v openbox >/dev/null || { echo "no openbox here"; exit 77; }
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start"
  mkdir "$work/window" && cd "$work/window"
  "$pelk" 2>"$work/pelk.err" &
  pelk_pid=$!
  window=$(timeout 10 xdotool search --sync --name '^Pelk v1\.03 Beta - ') || fail "no main window"
  wait_for 10 sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q =" || fail "no frame"
  sleep 1  # the window moves once it knows its frame
  # shellcheck disable=SC2046
  set -- $(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  left=$1 right=$2 top=$3 bottom=$4
  # The inside of the window, on the screen (xwininfo: xdotool counts the
  # frame twice).
  info=$(xwininfo -id "$window")
  x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
  width=$(echo "$info" | sed -n 's/.*Width: *//p')
  height=$(echo "$info" | sed -n 's/.*Height: *//p')
  screen=$(xdotool getdisplaygeometry)  # no panel: the work area is the screen
  dx=$((2 * (x - left) + width + left + right - ${screen% *}))
  dy=$((2 * (y - top) + height + top + bottom - ${screen#* }))
  # Twice the distance of the centres, in pixels: rounding allows one each.
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
    fail "the frame's centre is ($dx, $dy)/2 off the screen's (frame $left $right $top $bottom)"
  xdotool windowfocus --sync "$window"
  xdotool key Escape
  wait_for_pelk
  [ "$status" -eq 0 ] || { cat "$work/pelk.err" >&2; fail "exit status $status after Esc"; }
  echo "the window with its frame sits in the middle of the screen (off by ($dx, $dy)/2)"
}

# The same file names and contents in both folders.
same_files() {
  [ "$(ls "$1")" = "$(ls "$2")" ] || return 1
  for file in "$1"/*; do
    cmp -s "$file" "$2/$(basename "$file")" || return 1
  done
}

# Enter after the open, and again after the split, pressed to whatever has
# the focus once the file dialog has gone.
#   enter_splits_and_exits NAME PELK_SPLIT_OPTION KEYS_BEFORE_THE_OPEN...
enter_splits_and_exits() {
  name=$1 option=$2
  shift 2
  mkdir "$work/$name" "$work/$name-cli"
  cp "$sample" "$work/$name/survey.raw"
  cp "$sample" "$work/$name-cli/survey.raw"
  # shellcheck disable=SC2086
  (cd "$work/$name-cli" && "$pelk_split" $option survey.raw >/dev/null)
  cd "$work/$name"
  start_pelk
  xdotool key --delay 100 "$@"
  type_into_file_dialog "$work/$name/survey.raw"
  sleep 0.5  # the window takes the focus back from the closed dialog
  xdotool key Return
  wait_for 10 same_files "$work/$name-cli" "$work/$name" ||
    fail "$name: Enter after the open did not split as pelk-split $option does"
  kill -0 "$pelk_pid" || fail "$name: pelk ended before the last Enter"
  press_until_pelk_ends Return
  [ "$status" -eq 0 ] || { cat "$work/pelk.err" >&2; fail "$name: exit status $status"; }
  same_files "$work/$name-cli" "$work/$name" || fail "$name: the files changed after the split"
  echo "$name: Enter split like pelk-split $option, the next Enter ended pelk"
}

keys_scenario() {
  # Tab, Tab: over "Exit" (the disabled "Split!!" takes no focus) to the
  # sync box; Space unchecks it; Enter presses the default "Open RAW".
  enter_splits_and_exits box-enter --discard-sync Tab Tab space Return
  enter_splits_and_exits alt-o "" alt+o
  enter_splits_and_exits box-alt-o --no-log alt+l alt+o
}

# The message box that refuses a handed file: dismissed with Return.
dismiss_refusal() {
  box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Pelk$') || fail "$1: no box said why"
  focus "$box" "$1: the box"
  xdotool key Return
  wait_for 5 sh -c "! xdotool search --onlyvisible --name '^Pelk\$'" || fail "$1: the box stayed"
  xdotool windowfocus --sync "$window"
}

# Enter, Enter, Enter from where the window is now: the split, then the end.
split_and_exit() {
  xdotool key Return
  wait_for 10 same_files "$work/dialog" "$work/$1" || fail "$1: not the dialog's split"
  kill -0 "$pelk_pid" || fail "$1: pelk ended before the last Enter"
  press_until_pelk_ends Return
  [ "$status" -eq 0 ] || { cat "$work/pelk.err" >&2; fail "$1: exit status $status"; }
  same_files "$work/dialog" "$work/$1" || fail "$1: the files changed after the split"
}

handed_scenario() {
  for name in dialog argument drop refused; do
    mkdir "$work/$name"
    cp "$sample" "$work/$name/survey.raw"
  done
  cd "$work/dialog"
  open_and_split "$work/dialog/survey.raw" Return
  wait_for 10 test -s "$work/dialog/Pelk.log" || fail "no split through the dialog"
  press_until_pelk_ends Return

  cd "$work"  # the file's folder becomes the current one
  start_pelk "$work/argument/survey.raw"
  split_and_exit argument
  echo "pelk FILE, Enter, Enter: the dialog's split; Enter ended pelk"

  start_pelk
  /usr/bin/python3 "$here/xdnd_drop.py" "$window" "$work/drop/survey.raw" || fail "the drop failed"
  split_and_exit drop
  echo "FILE dropped, Enter, Enter: the dialog's split; Enter ended pelk"

  # Refused at start: the window is Ready, and Enter opens the file dialog.
  # A pipe without a writer and a device are looked at, never waited on.
  cd "$work/refused"
  mkfifo pipe.raw
  for arguments in "survey.raw survey.raw" "--no-log" "--no-log survey.raw" "-- survey.raw" \
    "nosuch.raw" "pipe.raw" "/dev/zero" "."; do
    # shellcheck disable=SC2086
    start_pelk $arguments
    dismiss_refusal "pelk $arguments"
    xdotool key Return
    focus_file_dialog "pelk $arguments: not Ready after the box"
    xdotool key Escape
    wait_for 5 dialog_closed || fail "pelk $arguments: the file dialog stayed"
    xdotool windowfocus --sync "$window"
    xdotool key Escape
    wait_for_pelk
    [ "$status" -eq 0 ] || fail "pelk $arguments: exit status $status"
    [ "$(ls | tr '\n' ' ')" = "pipe.raw survey.raw " ] || fail "pelk $arguments: wrote $(ls)"
  done
  echo "two files, options, a missing file, a pipe, a device, a folder: a box," \
    "and the window stayed Ready"

  # The usage goes to standard output, with no window: no display needed.
  for option in -h --help; do
    env -u DISPLAY "$pelk" "$option" survey.raw >"$work/usage" 2>"$work/pelk.err" ||
      fail "pelk $option: exit status $?"
    [ "$(head -n 1 "$work/usage")" = "Usage: pelk [FILE]" ] ||
      fail "pelk $option: $(cat "$work/usage")"
    [ ! -s "$work/pelk.err" ] || fail "pelk $option: $(cat "$work/pelk.err")"
  done
  [ "$(ls | tr '\n' ' ')" = "pipe.raw survey.raw " ] || fail "pelk -h: wrote $(ls)"
  echo "pelk -h, --help: the usage on standard output, status 0, no window"

  # A drop while a file is open: a box; Enter still splits that file.
  rm -r "$work/drop" && mkdir "$work/drop" && cp "$sample" "$work/drop/survey.raw"
  start_pelk "$work/drop/survey.raw"
  /usr/bin/python3 "$here/xdnd_drop.py" "$window" "$work/refused/survey.raw" >/dev/null ||
    fail "the second drop failed"
  dismiss_refusal "a drop with a file open"
  split_and_exit drop
  [ "$(ls "$work/refused" | tr '\n' ' ')" = "pipe.raw survey.raw " ] ||
    fail "the refused drop wrote $(ls "$work/refused")"
  echo "a drop with a file open: a box, and Enter split the open file"
}

caption_scenario() {
  mkdir "$work/window"
  "$make_large_survey" "$work/window/long.raw" 100000  # 150 MB
  cd "$work/window"
  start_pelk
  start_caption=$(xdotool getwindowname "$window")
  xdotool key Return
  type_into_file_dialog "$work/window/long.raw"
  xdotool windowfocus --sync "$window"
  xdotool key Return
  # Sampled until the split has ended and the caption is back.
  : >"$work/captions"
  for _ in $(seq 600); do
    caption=$(xdotool getwindowname "$window")
    echo "$caption" >>"$work/captions"
    if [ "$caption" = "$start_caption" ] && [ "$(wc -l <Pelk.log 2>/dev/null)" = 100001 ]; then
      break
    fi
    sleep 0.1
  done
  [ "$caption" = "$start_caption" ] || fail "the caption is \"$caption\" after the split"
  # Every other caption: a percentage, then the start caption.
  percents=$(grep -v -xF "$start_caption" "$work/captions" | uniq |
    sed -n "s/^\([0-9]\{1,3\}\)% - $(printf '%s' "$start_caption" | sed 's/[].[\*^$/]/\\&/g')\$/\1/p")
  others=$(grep -v -xF "$start_caption" "$work/captions" | grep -cv '^[0-9]\{1,3\}% - ' || true)
  [ "$others" -eq 0 ] || fail "other captions: $(sort -u "$work/captions" | tr '\n' '|')"
  shown=$(echo "$percents" | tr '\n' ' ')
  [ "$(echo "$percents" | wc -l)" -ge 3 ] || fail "too few percentages: $shown"
  echo "$percents" | sort -n -c 2>/dev/null || fail "the percentage fell: $shown"
  [ "$(echo "$percents" | sort -n -u | wc -l)" -eq "$(echo "$percents" | wc -l)" ] ||
    fail "a percentage came twice: $shown"
  xdotool key Escape
  wait_for_pelk
  [ "$status" -eq 0 ] || { cat "$work/pelk.err" >&2; fail "exit status $status after Esc"; }
  echo "the caption showed $(echo "$shown" | sed 's/ $//; s/ /%, /g')% and then \"$start_caption\""
}

folder_question='^Choose a folder for the outputs$'

# The box that says why a folder is asked for, dismissed with Return, then
# the folder dialog, with the focus. Sets dialog.
folder_dialog_after_box() {
  dismiss_refusal "$1"
  dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "$folder_question") ||
    fail "$1: no folder dialog after the box"
  focus "$dialog" "$1: the folder dialog"
}

# Types a folder's path into the folder dialog that has the focus; one
# Enter takes it.
type_into_folder_dialog() {
  xdotool type --delay 2 "$1"
  xdotool key Return
  wait_for 5 sh -c "! xdotool search --onlyvisible --name '$folder_question'" ||
    fail "the folder dialog did not take $1 with Enter"
}

protected_scenario() {
  # The folder dialog shows the current folder at first: one whose name is
  # one letter, typed in one stroke, is the one Qt's dialog kept selected.
  here=$work/w
  mkdir "$here" "$here/card" "$here/out" "$here/out2" "$work/cli" "$work/config"
  cp "$sample" "$here/card/day3.raw"
  cp "$sample" "$work/cli/day3.raw"
  (cd "$work/cli" && "$pelk_split" day3.raw >/dev/null && rm day3.raw)
  chattr +i "$here/card" 2>/dev/null || { echo "chattr +i is not possible here"; exit 77; }
  immutable=$here/card
  cd "$here"
  # Where the folder dialog keeps what it remembers: the folder it showed.
  export XDG_CONFIG_HOME="$work/config"

  # Through the file dialog; Esc in the folder dialog: Ready, nothing written.
  start_pelk
  xdotool key Return
  type_into_file_dialog "$here/card/day3.raw"
  folder_dialog_after_box "the file dialog's choice"
  xdotool key Escape
  wait_for 5 sh -c "! xdotool search --onlyvisible --name '$folder_question'" ||
    fail "Esc left the folder dialog open"
  focus "$window" "the window after the folder dialog"
  xdotool key Return
  focus_file_dialog "the window is not Ready after the cancelled folder question"
  xdotool key Escape
  wait_for 5 dialog_closed || fail "the file dialog stayed"
  focus "$window" "the window"
  xdotool key Escape
  wait_for_pelk
  [ "$status" -eq 0 ] || { cat "$work/pelk.err" >&2; fail "exit status $status after Esc"; }
  [ -z "$(ls "$here/out")$(ls "$here/out2")" ] && [ "$(ls "$here/card")" = day3.raw ] ||
    fail "the cancelled question left files: $(ls "$here/out" "$here/out2" "$here/card")"
  echo "Esc in the folder question: the window stayed Ready and wrote nothing"

  # pelk FILE as the user typed it: a folder's path typed, with or without
  # a final slash, whatever the dialog shows; Enter, and Enter splits there.
  for typed in "$here/out" "$here/out2/" "$here/out"; do
    folder=${typed%/}
    rm -f "$folder"/*
    start_pelk card/day3.raw
    folder_dialog_after_box "pelk card/day3.raw"
    type_into_folder_dialog "$typed"
    focus "$window" "the window after the folder dialog"
    xdotool key Return
    wait_for 10 same_files "$work/cli" "$folder" || fail "$typed: not the split of a writable copy"
    press_until_pelk_ends Escape
    [ "$status" -eq 0 ] || { cat "$work/pelk.err" >&2; fail "exit status $status after Esc"; }
    [ "$(ls "$here/card")" = day3.raw ] || fail "the card holds $(ls "$here/card")"
    echo "box, folder question, $typed typed, Enter: the split of a writable copy there"
  done
}

accessible_scenario() {
  command -v dbus-run-session >/dev/null &&
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "no D-Bus session or AT-SPI here"; exit 77; }
  mkdir "$work/window"
  cp "$sample" "$work/window/survey.raw"
  cd "$work/window"
  # The session's bus, the accessibility bus and its registry end with it.
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 XDG_RUNTIME_DIR=$work dbus-run-session -- sh -c '
    "$1" survey.raw 2>"$2/pelk.err" &
    pid=$!
    window=$(timeout 10 xdotool search --sync --name "^Pelk v1\.03 Beta - ") || exit 2
    xdotool windowfocus --sync "$window"
    /usr/bin/python3 "$3/atspi_status.py" "$pid" Return
    result=$?
    . "$3/escape_until_ended.sh"
    exit $result' sh "$pelk" "$work" "$here" 2>"$work/session.err" ||
    { cat "$work/pelk.err" "$work/session.err" >&2; fail "the status list was not heard"; }
}

start_x_server
case "$scenario" in
  split) split_scenario ;;
  fatal) fatal_scenario ;;
  live) live_scenario ;;
  dropped) dropped_scenario ;;
  frame) frame_scenario ;;
  keys) keys_scenario ;;
  handed) handed_scenario ;;
  caption) caption_scenario ;;
  protected) protected_scenario ;;
  accessible) accessible_scenario ;;
  *) fail "unknown scenario $scenario" ;;
esac
