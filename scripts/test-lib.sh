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

# lintian as the release tests run it on the Debian package: pedantic,
# failing on any tag but one that does not apply (pelk is compiled with
# -D_FORTIFY_SOURCE=2 like pelk-split, which holds checked calls, but
# pelk's own calls of memcpy, memmove, memset and read copy into buffers of
# a size the compiler cannot know, so none of them became a checked call).
#   lintian_clean DEB OUTPUT
lintian_clean() {
  lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
    --suppress-tags hardening-no-fortify-functions "$1" >"$2" 2>&1
}
