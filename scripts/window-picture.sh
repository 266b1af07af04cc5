#!/bin/sh
# Draws docs/window.png: the real window after a split of a copy of
# samples/survey.raw, rendered by Qt on the offscreen platform; and
# docs/window-150.png, the same at a scale of 150 %.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build gui

cmake -S "$root" -B "$root/build/picture" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/picture" --target pelk-window-picture

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/docs"
for scale in 1 1.5; do
  picture=window.png
  [ "$scale" = 1 ] || picture=window-150.png
  rm -rf "$work/split" && mkdir "$work/split"
  cp "$root/samples/survey.raw" "$work/split/"
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale "$root/build/picture/ui/qt/pelk-window-picture" \
    "$work/split/survey.raw" "$root/docs/$picture"
  echo "== wrote $root/docs/$picture"
done
