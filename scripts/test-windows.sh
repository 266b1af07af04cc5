#!/bin/sh
# The Windows tests: builds the 64-bit and the 32-bit executables, then runs
# the 64-bit build's tests under Wine on a private X display (Xvfb).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build-windows.sh" --tests
build="$root/build/windows-x64"

# A dialog test that was cut short may have left an immutable file.
if [ -d "$build/bin/dialog-tests" ]; then
  chattr -R -i "$build/bin/dialog-tests"
  rm -rf "$build/bin/dialog-tests"
fi

# Wine takes file names from Linux in the locale's encoding, and its ANSI
# code page from the locale: C.UTF-8 gives any letters, and code page 1252.
export LANG=C.UTF-8
. "$root/scripts/wine-session.sh"
trap wine_session_stop EXIT
trap 'exit 130' INT TERM
wine_session_start "$build"

echo "== Windows tests under Wine"
ctest --test-dir "$build" --output-on-failure -j 2 --timeout 300

# Raw files under any letters and past MAX_PATH, split by pelk-split.exe
# and compared with the Linux build's split (code page 1252 under C.UTF-8).
echo "== pelk-split.exe wherever a raw file is kept"
linux="$root/build/linux-reference"
cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF \
  -DPELK_BUILD_QT=OFF >/dev/null
cmake --build "$linux" --target pelk-split
PELK_SPLIT="$build/bin/pelk-split.exe" PELK_SPLIT_RUNNER="$WINE_RUN" \
  PELK_SPLIT_LINUX="$linux/cli/pelk-split" python3 "$root/tests/e2e/paths_win32_test.py"

# The window at 150 % and 200 %: Wine takes the DPI from the registry when
# its server starts.
for dpi in 144 192; do
  echo "== the window at $dpi DPI"
  wine_session_set_dpi "$dpi"
  PELK_TEST_DPI=$dpi "$WINE_RUN" "$build/bin/pelk_win32_ui_tests.exe" \
    --gtest_filter='DialogLayerTest.TemplateScalesWithTheFontAndClipsNoCaption' </dev/null
done
