#!/bin/sh
# Checks that the release files are reproducible: scripts/package.sh runs in
# two fresh clones of the committed HEAD, in different folders, one with
# umask 0022 in UTC and one with umask 0002 in Pacific/Kiritimati (UTC+14),
# and the two dist/ folders must hold the same bytes. Two whole release
# builds one after the other: about ten minutes on two cores.
#   check-reproducible.sh   exit status 0 when every file is the same
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {  # folder, umask, time zone
  echo "== $commit in $1: umask $2, TZ=$3"
  git clone -q --no-checkout "$root" "$1"
  git -C "$1" checkout -q --detach "$commit"
  (umask "$2" && TZ=$3 && export TZ && "$1/scripts/package.sh" >"$1.log" 2>&1) ||
    { tail -n 30 "$1.log" >&2; echo "package.sh failed in $1" >&2; exit 1; }
}

build "$work/first" 0022 UTC
build "$work/second" 0002 Pacific/Kiritimati

status=0
for file in "$work/first/dist/"*; do
  name=$(basename "$file")
  if cmp -s "$file" "$work/second/dist/$name"; then
    echo "same       $name"
  else
    echo "DIFFERENT  $name"
    status=1
  fi
done
[ "$(ls "$work/first/dist")" = "$(ls "$work/second/dist")" ] || { echo "other file names"; status=1; }
exit "$status"
