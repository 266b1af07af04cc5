#!/bin/sh
# Every test: installs what is missing, then builds and runs the tests in a
# debug build with warnings as errors and again under AddressSanitizer and
# UndefinedBehaviorSanitizer. The window's tests need Qt, Xvfb and xdotool.
# Then the engine and pelk-split at 32 bits under qemu, the Windows tests
# under Wine, and last the release files, installed and used as users would
# (scripts/test-packages.sh).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build test gui

run_build() {  # name, extra cmake arguments...
  name=$1; shift
  echo "== $name build"
  cmake -S "$root" -B "$root/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELK_WERROR=ON "$@" >/dev/null
  cmake --build "$root/build/$name"
  echo "== $name tests"
  ctest --test-dir "$root/build/$name" --output-on-failure -j 2
}

run_build debug -DPELK_BUILD_BENCH=ON  # the benchmark programs keep compiling
run_build asan -DPELK_SANITIZE=ON
"$root/scripts/test-x86.sh"
"$root/scripts/test-windows.sh"
"$root/scripts/test-packages.sh"
echo "== all tests passed"
