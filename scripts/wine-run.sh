#!/bin/sh
# Runs a Windows program under Wine: the emulator of the Windows build.
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
# Under load Wine rarely fails to start ("failed to map the shared user
# data", exit 1 within milliseconds): such a start is tried once more.
set -u
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# A Ctrl+C in the terminal is the program's to handle: this script waits for
# its end and still shows what it said on standard error.
trap : INT
for attempt in 1 2; do
  status=0
  wine "$@" 2>"$errors" || status=$?
  if [ "$status" -ne 1 ] || ! grep -q "failed to map the shared user data" "$errors"; then
    break
  fi
done
cat "$errors" >&2
exit "$status"
