#!/bin/sh
# Makes the files of a release in dist/:
#   pelk_VERSION_amd64.deb                  the Debian package (Debian 12, amd64)
#   pelk-split-VERSION-linux-x86_64.tar.gz  pelk-split alone, static, any Linux
#   pelk-VERSION-windows-x64-setup.exe      the installer for 64-bit Windows
#   pelk-VERSION-windows-x64.zip            portable, 64-bit Windows
#   pelk-VERSION-windows-x86.zip            portable, 32-bit Windows
#   SHA256SUMS                              the sums of the files above
# The Linux package comes from a Release build in build/package, the static
# pelk-split from one in build/static; the Windows files from
# build/windows-x64 and build/windows-x86, built when missing and otherwise
# brought up to date as they are configured.
#
# The same commit gives the same bytes on any machine: dates are the last
# commit's, and modes, time zone and file order are set here rather than
# taken from the caller (scripts/check-reproducible.sh checks it).
set -eu
umask 022
export TZ=UTC LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/dist
"$root/scripts/install-deps.sh" build gui windows package

# Dates in the packages are those of the last commit.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

rm -rf "$dist"
mkdir -p "$dist"

# Debian's hardening flags, without debug information (the programs are
# stripped) and without Debian's -O2: CMake's Release -O3 is the one level
# of every release build, the code the benchmarks measure. Run in the
# source folder: the flags map that folder's name away.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags=$(cd "$root" && echo "$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" |
  sed 's/\(^\| \)-g\( \|$\)/ /; s/\(^\| \)-O2\( \|$\)/ /')
ldflags=$(cd "$root" && dpkg-buildflags --get LDFLAGS)

echo "== Debian package"
linux=$root/build/package
cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$linux"
rm -rf "$linux/cpack"
(cd "$linux" && cpack -G DEB -B "$linux/cpack" >/dev/null)
mv "$linux"/cpack/*.deb "$dist/"

echo "== static pelk-split"
static=$root/build/static
cmake -S "$root" -B "$static" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF \
  -DPELK_BUILD_QT=OFF -DPELK_STATIC_SPLIT=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$static" --target pelk-split-release
# shellcheck disable=SC1091
. "$static/release/release.env"
echo "== $PELK_TARBALL_NAME.tar.gz"
(cd "$static/release" && tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
  --mtime="@$SOURCE_DATE_EPOCH" --mode=u=rwX,go=rX -cf - "$PELK_TARBALL_NAME") |
  gzip -9n >"$dist/$PELK_TARBALL_NAME.tar.gz"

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
  # The commit's time, one mode for all files and folders, names in one
  # order, -X (no Unix owners or extra times): the same files make the
  # same zip. Its DOS times are in local time, UTC here.
  stage=$build/release/$PELK_PORTABLE_NAME
  chmod -R u=rwX,go=rX "$stage"
  find "$stage" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$build/release" && find "$PELK_PORTABLE_NAME" | sort |
    zip -q -X -@ "$dist/$PELK_PORTABLE_NAME.zip")
  if [ "$arch" = x64 ]; then
    echo "== $PELK_INSTALLER_NAME.exe"
    makensis -V2 -WX -DOUTFILE="$dist/$PELK_INSTALLER_NAME.exe" "$build/release/pelk.nsi"
  fi
done

(cd "$dist" && sha256sum -- * >SHA256SUMS)
echo "== dist/"
ls -l "$dist"
