# Sourced first by the tests of the release files (tests/release/*_test.sh),
# which then call release_start: the opening they share, where the release
# files and the throwaway keys are, the notices, and a split compared with
# the Linux build's.
#   release_start [DIST]     stops the test at the first failing command or
#                            unset variable, sources scripts/test-lib.sh and
#                            sets $root (the repository), $dist
#                            (release_dist) and $work (a new temporary
#                            folder, which the test's own trap removes)
#   release_dist [DIST]      the folder of the release files: DIST, or dist/
#   release_env BUILD        the release.env of build/BUILD, to source once
#   release_value BUILD NAME one value of build/BUILD's release.env
#   use_throwaway_keys       the certificate and OpenPGP key of the release
#   check_notices FILE PART...
#   make_reference           what the Linux build's pelk-split makes
#   split_like_reference FOLDER COMMAND...

release_start() {
  set -eu
  export LC_ALL=C # file lists in one order
  root=$(cd "$(dirname "$0")/../.." && pwd)
  . "$root/scripts/test-lib.sh"
  sample=$root/samples/survey.raw
  # scripts/test-packages.sh keeps the keys it signed the release files
  # with here, for the tests run alone afterwards.
  release_keys=$root/build/release-keys
  dist=$(release_dist "${1:-}")
  work=$(mktemp -d)
}

release_dist() {
  folder=${1:-$root/dist}
  [ -d "$folder" ] || fail "no $folder: scripts/test-packages.sh --build makes the release files"
  (cd "$folder" && pwd)
}

# Each release build names its files in release/release.env. A test
# sources the one of its own build; the values of another build, which
# would overwrite those of the same name, it reads with release_value.
#   release_env BUILD   package, static, windows-x64 or windows-x86
release_env() {
  env_file=$root/build/$1/release/release.env
  [ -f "$env_file" ] || fail "no $env_file: scripts/test-packages.sh --build makes it"
  echo "$env_file"
}

#   release_value BUILD NAME
release_value() {
  env_file=$(release_env "$1")
  # shellcheck disable=SC1090
  (. "$env_file" && eval "printf '%s' \"\${$2}\"")
}

# The throwaway certificate and OpenPGP key, as scripts/test-packages.sh
# gave them to package.sh.
use_throwaway_keys() {
  if [ ! -f "$release_keys/cert.pem" ] || [ ! -d "$release_keys/gnupg" ]; then
    fail "no throwaway keys in $release_keys: scripts/test-packages.sh --build makes the release files with them"
  fi
  export PELK_SIGN_CERT="$release_keys/cert.pem" GNUPGHOME="$release_keys/gnupg"
}

# The notices name every part of packaging/notices/ that the programs of a
# release file contain, by the first line of that part (up to a value that
# CMake fills in).
#   check_notices FILE PART...
check_notices() {
  [ -f "$1" ] || fail "no $1"
  file=$1
  shift
  for part in "$@"; do
    title=$(head -n 1 "$root/packaging/notices/$part.txt" | sed 's/@.*//')
    tr -d '\r' <"$file" | grep -q "^$title" || fail "$file lacks the notice of $part"
  done
}

# The reference: what the Linux build's pelk-split makes of the sample.
make_reference() {
  reference_split=$root/build/package/cli/pelk-split
  [ -x "$reference_split" ] || fail "no $reference_split: scripts/test-packages.sh --build makes it"
  mkdir "$work/reference"
  cp "$sample" "$work/reference/survey.raw"
  (cd "$work/reference" && "$reference_split" survey.raw >"$work/reference.out")
}

# Splits a copy of the sample in FOLDER with a pelk-split command and
# compares status lines and files with the reference.
#   split_like_reference FOLDER COMMAND...
split_like_reference() {
  folder=$1
  shift
  mkdir -p "$folder"
  cp "$sample" "$folder/survey.raw"
  before=$(ls "$folder")
  status=0
  (cd "$folder" && "$@" survey.raw >"$work/split.out") || status=$?
  [ "$status" -eq 0 ] || fail "$*: exit status $status"
  # Windows programs end their standard output lines in CR LF.
  tr -d '\r' <"$work/split.out" | cmp -s - "$work/reference.out" || fail "$*: other status lines"
  made=$(ls "$folder" | grep -vxF "$before" || true)
  [ "$made" = "$(ls "$work/reference" | grep -vx survey.raw)" ] || fail "$*: made $(echo "$made" | tr '\n' ' ')"
  for file in "$work"/reference/*; do
    cmp -s "$file" "$folder/$(basename "$file")" || fail "$*: $(basename "$file") differs"
  done
}
