#!/bin/sh
# Follows the static tarball's notice literally, as a user who wants to
# link pelk-split with a changed C library does: the commands it gives,
# run in an empty folder beside the source file, must make a pelk-split
# with the bytes of the shipped one; and the link command it gives, run
# again in the build folder and stripped as the notice says, too.
#
#   relink_test.sh TARBALL SOURCE_FILE
#
# Called by tests/release/static_test.sh; builds pelk-split once (a minute
# or two).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/test-lib.sh"
tarball=$1
source_file=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && tar -xzf "$tarball")
shipped=$(echo "$work"/*/pelk-split)
notice=$(dirname "$shipped")/THIRD-PARTY-NOTICES.txt
{ [ -f "$shipped" ] && [ -f "$notice" ]; } || fail "no pelk-split and notice in $tarball"

# The indented blocks of the C library's notice, in turn: the commands
# that build the program, then the link command.
#   block N
block() {
  sed -n '/^The GNU C Library, version/,/^Written offer/p' "$notice" |
    awk -v want="$1" '/^    / { if (!inside) { n++; inside = 1 } if (n == want) print; next } { inside = 0 }'
}
block 1 >"$work/build.sh"
block 2 >"$work/link.sh"
grep -q '^    strip ' "$work/build.sh" || fail "the notice gives no strip step: $(cat "$work/build.sh")"
[ "$(wc -l <"$work/link.sh")" -eq 1 ] || fail "the notice gives no one-line link command: $(cat "$work/link.sh")"
strip_step=$(grep '^    strip ' "$work/build.sh")
build_folder=$(sed -n 's/^    cmake --build \([^ ]*\) .*/\1/p' "$work/build.sh")

mkdir "$work/user"
cp "$source_file" "$work/user/"
echo "== the notice's commands, in $work/user"
sed 's/^    //' "$work/build.sh"
# One shell, as the user types them: SRC and the folder carry over to the
# relink that follows. ($1 and $SRC are the script's own.)
# shellcheck disable=SC2016
{
  sed 's/^    //' "$work/build.sh"
  echo 'cmp pelk-split "$1" || exit 3'
  echo "rm pelk-split $build_folder/cli/pelk-split"
  echo "cd $build_folder"
  sed 's/^    //' "$work/link.sh"
  echo 'cd "$SRC"'
  echo "$strip_step" | sed 's/^    //'
  echo 'cmp pelk-split "$1" || exit 4'
} >"$work/user.sh"
status=0
(cd "$work/user" && sh -eu "$work/user.sh" "$shipped") >"$work/user.log" 2>&1 || status=$?
case $status in
  0) ;;
  3) fail "the notice's build makes another pelk-split than the shipped one ($(stat -c %s "$work"/user/*/pelk-split) bytes against $(stat -c %s "$shipped"))" ;;
  4) fail "the notice's link command makes another pelk-split than the shipped one" ;;
  *) tail -n 20 "$work/user.log" >&2; fail "the notice's commands fail (status $status)" ;;
esac
echo "built and linked again by the notice: $(stat -c %s "$shipped") bytes, equal to the shipped pelk-split"
