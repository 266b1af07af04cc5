#!/bin/sh
# The engine and pelk-split at 32 bits, as in the x86 Windows build: built
# for Linux with -m32 (static) and run under qemu-i386-static, since the
# kernel here may refuse 32-bit programs. Their arithmetic on sizes and
# offsets is what is tested; the Windows system layer is not (test-windows.sh
# runs the 64-bit Windows build).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build test x86
x86="$root/build/linux-x86"
native="$root/build/linux-reference"

echo "== 32-bit build"
# The system's GoogleTest is 64-bit: it is built from its sources here.
cmake -S "$root" -B "$x86" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_WERROR=ON \
  -DPELK_BUILD_QT=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS="-m32 -static" >/dev/null
cmake --build "$x86" --target pelk_engine_tests pelk-split
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF \
  -DPELK_BUILD_QT=OFF >/dev/null
cmake --build "$native" --target pelk-split

echo "== 32-bit engine tests under qemu"
qemu-i386-static "$x86/tests/pelk_engine_tests" --gtest_brief=1
echo "== 32-bit pelk-split under qemu"
PELK_SPLIT="$x86/cli/pelk-split" PELK_SPLIT_RUNNER=qemu-i386-static PELK_MODEL_CASES=100 \
  python3 "$root/tests/e2e/pelk_split_test.py"
PELK_SPLIT="$x86/cli/pelk-split" PELK_SPLIT_RUNNER=qemu-i386-static \
  PELK_SPLIT_REFERENCE="$native/cli/pelk-split" python3 "$root/tests/e2e/huge_line_test.py"
