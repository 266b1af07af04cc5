#!/bin/sh
# The main job: installs what is missing, builds Pelk and splits a copy of
# the sample raw file into a fresh folder, then shows what came out.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build

cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_QT=OFF >/dev/null
cmake --build "$root/build/release" --target pelk-split

out="$root/out/sample-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
cp "$root/samples/survey.raw" "$out/"
echo "== pelk-split $out/survey.raw"
status=0
"$root/build/release/cli/pelk-split" "$out/survey.raw" || status=$?
echo "== exit status $status; files in $out:"
ls -l "$out"
echo "== Pelk.log (first lines)"
head -n 12 "$out/Pelk.log"
exit "$status"
