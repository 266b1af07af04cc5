#!/bin/sh
# Draws docs/window.png: the real window after a split of a copy of
# samples/survey.raw, rendered by Qt on the offscreen platform.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build gui

cmake -S "$root" -B "$root/build/picture" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/picture" --target pelk-window-picture

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/samples/survey.raw" "$work/"
mkdir -p "$root/docs"
QT_QPA_PLATFORM=offscreen "$root/build/picture/ui/qt/pelk-window-picture" \
  "$work/survey.raw" "$root/docs/window.png"
echo "== wrote $root/docs/window.png"
