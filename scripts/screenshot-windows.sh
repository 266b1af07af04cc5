#!/bin/sh
# Makes docs/pelk-windows.png: the window of pelk.exe under Wine and Xvfb
# after it split a copy of samples/survey.raw; and docs/pelk-windows-150.png,
# the same at 144 DPI (150 %).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build-windows.sh" --tests
build="$root/build/windows-x64"

. "$root/scripts/wine-session.sh"
trap wine_session_stop EXIT
trap 'exit 130' INT TERM
wine_session_start "$build"
# Debian keeps Wine's own fonts outside the prefix: without Marlett the
# caption buttons show letters.
cp /usr/share/wine/fonts/marlett.ttf /usr/share/wine/fonts/tahoma*.ttf \
  "$WINEPREFIX/drive_c/windows/Fonts/"

shoot() {  # picture name
  image="$build/pelk-windows.ppm"
  "$WINE_RUN" "$build/bin/pelk_window_shot.exe" "$(winepath -w "$root/samples/survey.raw")" \
    "$(winepath -w "$image")"
  mkdir -p "$root/docs"
  python3 - "$image" "$root/docs/$1" <<'PYTHON'
import struct, sys, zlib

data = open(sys.argv[1], "rb").read()
magic, size, depth, pixels = data.split(b"\n", 3)
width, height = map(int, size.split())
assert magic == b"P6" and depth == b"255" and len(pixels) == width * height * 3
rows = b"".join(b"\0" + pixels[y * width * 3:(y + 1) * width * 3] for y in range(height))

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
open(sys.argv[2], "wb").write(png)
PYTHON
  echo "== docs/$1"
}

shoot pelk-windows.png
wine_session_set_dpi 144
shoot pelk-windows-150.png
