# Sourced by the shell tests: a failure message, and waiting for a state.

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
