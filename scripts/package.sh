#!/bin/sh
# Makes the files of a release in dist/:
#   pelk_VERSION_amd64.deb                the Debian package (Debian 12, amd64)
#   pelk-VERSION-windows-x64-setup.exe    the installer for 64-bit Windows
#   pelk-VERSION-windows-x64.zip          portable, 64-bit Windows
#   pelk-VERSION-windows-x86.zip          portable, 32-bit Windows
#   SHA256SUMS                            the sums of the files above
# The Linux package comes from a Release build in build/package; the
# Windows files from build/windows-x64 and build/windows-x86, built when
# missing and otherwise brought up to date as they are configured.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/dist
"$root/scripts/install-deps.sh" build gui windows package

# Dates in the packages are those of the last commit.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

rm -rf "$dist"
mkdir -p "$dist"

echo "== Debian package"
linux=$root/build/package
# Debian's hardening flags, without debug information: cpack strips it.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed 's/\(^\| \)-g\( \|$\)/ /')"
cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$linux"
rm -rf "$linux/cpack"
(cd "$linux" && cpack -G DEB -B "$linux/cpack" >/dev/null)
mv "$linux"/cpack/*.deb "$dist/"

echo "== Windows builds"
if [ ! -f "$root/build/windows-x64/CMakeCache.txt" ] || [ ! -f "$root/build/windows-x86/CMakeCache.txt" ]; then
  "$root/scripts/build-windows.sh"
fi
for arch in x64 x86; do
  build=$root/build/windows-$arch
  cmake --build "$build" --target pelk-release
  # shellcheck disable=SC1091
  . "$build/release/release.env"
  echo "== $PELK_PORTABLE_NAME.zip"
  # The commit's time and -X (no Unix owners or extra times): the same
  # files make the same zip.
  find "$build/release/$PELK_PORTABLE_NAME" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$build/release" && zip -q -X -r "$dist/$PELK_PORTABLE_NAME.zip" "$PELK_PORTABLE_NAME")
  if [ "$arch" = x64 ]; then
    echo "== $PELK_INSTALLER_NAME.exe"
    makensis -V2 -WX -DOUTFILE="$dist/$PELK_INSTALLER_NAME.exe" "$build/release/pelk.nsi"
  fi
done

(cd "$dist" && sha256sum -- * >SHA256SUMS)
echo "== dist/"
ls -l "$dist"
