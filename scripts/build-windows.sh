#!/bin/sh
# Cross-compiles the Windows executables with mingw-w64:
#   build/windows-x64/bin/ and build/windows-x86/bin/ receive pelk.exe
#   (the window) and pelk-split.exe (the command line).
#   build-windows.sh [--tests]   with --tests: warnings as errors, and the
#                                64-bit build also builds its tests
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tests=OFF
parts="build windows"
if [ "${1:-}" = "--tests" ]; then
  tests=ON
  parts="$parts test"
fi
# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $parts

build() {  # architecture, build folder name, tests ON/OFF
  dir="$root/build/$2"
  echo "== Windows $1 build in build/$2"
  # The toolchain's flags reach the cache only when a folder is first
  # configured: one configured before the hardening flags is configured
  # afresh.
  fresh=""
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_FLAGS:STRING=.*-fstack-protector-strong' "$dir/CMakeCache.txt"; then
    fresh=yes
  fi
  cmake ${fresh:+--fresh} -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-$1.cmake" \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$dir/bin" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" \
    -DPELK_BUILD_TESTS="$3" -DPELK_WERROR="$tests" >/dev/null
  cmake --build "$dir"
  # Only the system's own DLLs: no mingw runtime beside the executables.
  for exe in "$dir/bin/pelk.exe" "$dir/bin/pelk-split.exe"; do
    foreign=$("$1-w64-mingw32-objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p' |
      grep -viE '^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|msvcrt|advapi32)\.dll$' || true)
    if [ -n "$foreign" ]; then
      echo "$exe imports non-system DLLs: $foreign" >&2
      exit 1
    fi
  done
}

build x86_64 windows-x64 "$tests"
build i686 windows-x86 OFF
