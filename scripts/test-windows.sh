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

. "$root/scripts/wine-session.sh"
trap wine_session_stop EXIT
trap 'exit 130' INT TERM
wine_session_start "$build"

echo "== Windows tests under Wine"
ctest --test-dir "$build" --output-on-failure -j 2 --timeout 300

# The window at 150 % and 200 %: Wine takes the DPI from the registry when
# its server starts.
for dpi in 144 192; do
  echo "== the window at $dpi DPI"
  wine_session_set_dpi "$dpi"
  PELK_TEST_DPI=$dpi "$WINE_RUN" "$build/bin/pelk_win32_ui_tests.exe" \
    --gtest_filter='DialogLayerTest.TemplateScalesWithTheFontAndClipsNoCaption' </dev/null
done
