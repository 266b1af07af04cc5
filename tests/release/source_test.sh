#!/bin/sh
# The source file is the tree of the commit, nothing generated added; as a
# packager meets it, unpacked into an empty folder, it configures, builds
# pelk-split and the engine tests, which pass, and that pelk-split splits
# the sample like the Linux build's.
#
#   source_test.sh [DIST]   the source file of DIST (dist/ by default), made
#                           by scripts/test-packages.sh (--build) from HEAD
# shellcheck source=tests/release/release-lib.sh
. "$(dirname "$0")/release-lib.sh"
release_start "${1:-}"
trap 'rm -rf "$work"' EXIT
env_file=$(release_env package)
# shellcheck disable=SC1090
. "$env_file"
source_file=$dist/$PELK_SOURCE_NAME.tar.gz
make_reference

check_source() {
  echo "== $(basename "$source_file"): the commit's tree, built alone"
  [ -f "$source_file" ] || fail "no $source_file"
  [ "$(gzip -dc "$source_file" | git get-tar-commit-id)" = "$(git -C "$root" rev-parse HEAD)" ] ||
    fail "the source file is not of the commit HEAD"
  gzip -dc "$source_file" | tar -t | grep -v '/$' | sed "s|^$PELK_SOURCE_NAME/||" | sort >"$work/source-files"
  git -C "$root" ls-tree -r --name-only HEAD | sort | diff - "$work/source-files" ||
    fail "the source file holds other files than the commit"
  mkdir "$work/source"
  (cd "$work/source" && tar -xzf "$source_file")
  tree=$work/source/$PELK_SOURCE_NAME
  cmake -S "$tree" -B "$tree/build" -G Ninja -DPELK_BUILD_QT=OFF >"$work/source-build.log" 2>&1 ||
    { tail -n 20 "$work/source-build.log" >&2; fail "the source does not configure"; }
  cmake --build "$tree/build" -j 2 --target pelk-split pelk_engine_tests >>"$work/source-build.log" 2>&1 ||
    { tail -n 20 "$work/source-build.log" >&2; fail "the source does not build"; }
  "$tree/build/tests/pelk_engine_tests" --gtest_brief=1 >"$work/engine-tests.out" 2>&1 ||
    { tail -n 20 "$work/engine-tests.out" >&2; fail "the engine tests of the source fail"; }
  split_like_reference "$work/source-split" "$tree/build/cli/pelk-split"
  echo "$(wc -l <"$work/source-files") files of the commit; pelk-split built, $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$work/engine-tests.out")"
}

check_source
