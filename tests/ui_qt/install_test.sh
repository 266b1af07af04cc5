#!/bin/sh
# cmake --install puts the programs, the desktop entry, the icons, the man
# pages, the bash completion and the AppStream metainfo where Linux desktops
# and shells look for them, and the
# entry names what was installed.
#   install_test.sh BUILD_DIR APPSTREAM_ID
set -eu
build=$1
appstream_id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/pelk
bin/pelk-split
share/applications/pelk.desktop
share/bash-completion/completions/pelk-split
share/doc/pelk/changelog.gz
share/doc/pelk/copyright
share/icons/hicolor/24x24/apps/pelk.png
share/icons/hicolor/256x256/apps/pelk.png
share/icons/hicolor/48x48/apps/pelk.png
share/man/man1/pelk-split.1.gz
share/man/man1/pelk.1.gz
share/metainfo/$appstream_id.metainfo.xml"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  printf 'FAIL: installed\n%s\n' "$actual" >&2
  exit 1
fi

entry=$prefix/share/applications/pelk.desktop
for line in '[Desktop Entry]' 'Type=Application' 'Exec=pelk %f' 'Icon=pelk' 'Terminal=false'; do
  grep -qxF "$line" "$entry" || { echo "FAIL: no '$line' in pelk.desktop" >&2; exit 1; }
done

# Each icon has the size of its folder (width and height from the PNG header).
for size in 24 48 256; do
  dims=$(python3 -c 'import struct, sys; print(*struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:]))' \
    "$prefix/share/icons/hicolor/${size}x${size}/apps/pelk.png")
  [ "$dims" = "$size $size" ] || { echo "FAIL: ${size}x${size} icon is $dims" >&2; exit 1; }
done
echo "installed: $(echo "$actual" | tr '\n' ' ')"
