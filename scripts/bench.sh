#!/bin/sh
# The split benchmark: pelk-split against the cost of its own writes, in one
# run (see bench/bench.py). Takes a few minutes; asserts nothing.
#   bench.sh [SIZE_MB] [--wine] [--runs=N --large-runs=N --wine-runs=N]
#                                 SIZE_MB of the main survey (default 200);
#                                 --wine also times pelk-split.exe under Wine
#   --compare=LABEL=PATH          also another pelk-split build (an earlier
#                                 commit's), in the same rounds
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
size=200
wine=no
passed=""
for arg in "$@"; do
  case "$arg" in
    --wine) wine=yes ;;
    --*) passed="$passed $arg" ;;
    *) size=$arg ;;
  esac
done
"$root/scripts/install-deps.sh" build bench

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF \
  -DPELK_BUILD_QT=OFF -DPELK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target pelk-split make_survey write_floor block_floor

# The numbers below hold only while the line's code lies in one page.
python3 "$root/tests/engine/line_path_test.py" "$root/engine/line_path.h" \
  "$build/engine/libpelk_engine.a" "$build/cli/pelk-split"

work=$(mktemp -d "${TMPDIR:-/tmp}/pelk-bench-XXXXXX")
set -- --pelk-split "$build/cli/pelk-split" --floor "$build/bench/write_floor" \
  --block-floor "$build/bench/block_floor" \
  --make-survey "$build/bench/make_survey" --awk-script "$root/bench/awk_split.awk" \
  --work "$work" --size $((size * 1000000))
if [ "$wine" = yes ]; then
  "$root/scripts/build-windows.sh"
  . "$root/scripts/wine-session.sh"
  trap wine_session_stop EXIT
  wine_session_start "$root/build/windows-x64"
  set -- "$@" --wine-pelk-split "$root/build/windows-x64/bin/pelk-split.exe" \
    --wine-runner "$root/scripts/wine-run.sh"
fi
# shellcheck disable=SC2086 # bench.py options, one word each
python3 "$root/bench/bench.py" "$@" $passed
