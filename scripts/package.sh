#!/bin/sh
# Makes the files of a release in dist/:
#   pelk-VERSION-source.tar.gz              the source: the tree of the commit
#   pelk_VERSION_amd64.deb                  the Debian package (Debian 12, amd64)
#   pelk-split-VERSION-linux-x86_64.tar.gz  pelk-split alone, static, any Linux
#   pelk-VERSION-windows-x64-setup.exe      the installer for 64-bit Windows
#   pelk-VERSION-windows-x64.zip            portable, 64-bit Windows
#   pelk-VERSION-windows-x86.zip            portable, 32-bit Windows
#   SHA256SUMS                              the sums of the files above
#   SHA256SUMS.asc                          its OpenPGP signature (PELK_GPG_KEY)
# The Linux package comes from a Release build in build/package, the static
# pelk-split from one in build/static; the Windows files from
# build/windows-x64 and build/windows-x86, built when missing and otherwise
# brought up to date as they are configured.
#
#   package.sh [--publish | --linux-only]
#     --publish     for a release to put out: refuses, naming the setting,
#                   while packaging/publisher.cmake holds a placeholder or
#                   a reserved domain, and refuses a work tree with changes
#                   not committed (the source file is the commit's tree, so
#                   it must be what the programs are built from)
#     --linux-only  the source file, the Debian package and the static
#                   tarball alone, no Windows file: for tests of those files
#                   (tests/release/publisher_release_test.sh); never a
#                   release to put out
#
# Signing, when the publisher gives keys in the environment (see
# docs/releasing.md); without them the files go out unsigned:
#   PELK_SIGN_CERT, PELK_SIGN_KEY  PEM certificate and private key: every
#                                  Windows executable, the uninstaller and
#                                  the installer get an Authenticode
#                                  signature (scripts/sign-windows.sh; also
#                                  PELK_SIGN_PASS, PELK_SIGN_TIMESTAMP)
#   PELK_GPG_KEY                   a key of gpg's keyring: SHA256SUMS.asc
#
# The same commit gives the same bytes on any machine: dates are the last
# commit's, and modes, time zone and file order are set here rather than
# taken from the caller (scripts/check-reproducible.sh checks it; a
# signature holds its own time, so signed files are not reproducible).
set -eu
umask 022
export TZ=UTC LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/dist
publish=no
windows_archs="x64 x86"
case "${1:-}" in
  "") ;;
  --publish) publish=yes ;;
  --linux-only) windows_archs="" ;;
  *) echo "usage: package.sh [--publish | --linux-only]" >&2; exit 2 ;;
esac
"$root/scripts/install-deps.sh" build gui windows package

# Before anything is built: a release to put out names its publisher and
# is built from a commit.
if [ "$publish" = yes ]; then
  problems=$(cmake -P "$root/cmake/PelkPublisher.cmake" 2>&1) || true
  if [ -n "$problems" ]; then
    echo "$problems" >&2
    echo "package.sh --publish: set the publisher in packaging/publisher.cmake and commit it" >&2
    exit 1
  fi
  changes=$(git -C "$root" status --porcelain 2>&1) || changes="no git repository here"
  if [ -n "$changes" ]; then
    echo "$changes" >&2
    echo "package.sh --publish: commit these first: the source file is the tree of the commit" >&2
    exit 1
  fi
fi
signing=no
if [ -n "${PELK_SIGN_CERT:-}${PELK_SIGN_KEY:-}" ]; then
  for file in "${PELK_SIGN_CERT:-}" "${PELK_SIGN_KEY:-}"; do
    [ -f "$file" ] || { echo "package.sh: PELK_SIGN_CERT and PELK_SIGN_KEY name PEM files; no file \"$file\"" >&2; exit 1; }
  done
  signing=yes
fi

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
# shellcheck disable=SC1091
. "$linux/release/release.env"

# The commit's tree, as git archive gives it, with the commit's id in the
# tar header (git get-tar-commit-id); line ends and modes fixed, whatever
# the caller's git configuration.
if git -C "$root" rev-parse --verify -q HEAD >/dev/null 2>&1 &&
  [ "$(git -C "$root" rev-parse --show-toplevel)" = "$(cd "$root" && pwd -P)" ]; then
  echo "== $PELK_SOURCE_NAME.tar.gz"
  [ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
    echo "(changes not committed are not in it)"
  git -C "$root" -c core.autocrlf=false -c tar.umask=0022 archive --format=tar \
    --prefix="$PELK_SOURCE_NAME/" HEAD | gzip -9n >"$dist/$PELK_SOURCE_NAME.tar.gz"
else
  echo "== no git repository in $root: no source file"
fi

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

[ -n "$windows_archs" ] && echo "== Windows builds"
if [ -n "$windows_archs" ] && { [ ! -f "$root/build/windows-x64/CMakeCache.txt" ] ||
  [ ! -f "$root/build/windows-x86/CMakeCache.txt" ]; }; then
  "$root/scripts/build-windows.sh"
fi
for arch in $windows_archs; do
  build=$root/build/windows-$arch
  cmake --build "$build" --target pelk-release
  # shellcheck disable=SC1091
  . "$build/release/release.env"
  stage=$build/release/$PELK_PORTABLE_NAME
  if [ "$signing" = yes ]; then
    echo "== signing the executables of $PELK_PORTABLE_NAME"
    "$root/scripts/sign-windows.sh" "$PELK_PUBLISHER_HOME_PAGE" "$stage/pelk.exe" "$stage/pelk-split.exe"
  fi
  echo "== $PELK_PORTABLE_NAME.zip"
  # The commit's time, one mode for all files and folders, names in one
  # order, -X (no Unix owners or extra times): the same files make the
  # same zip. Its DOS times are in local time, UTC here.
  chmod -R u=rwX,go=rX "$stage"
  find "$stage" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$build/release" && find "$PELK_PORTABLE_NAME" | sort |
    zip -q -X -@ "$dist/$PELK_PORTABLE_NAME.zip")
  if [ "$arch" = x64 ]; then
    echo "== $PELK_INSTALLER_NAME.exe"
    installer=$dist/$PELK_INSTALLER_NAME.exe
    # The script is UTF-8 whatever the locale: the publisher's name may
    # hold any letter.
    if [ "$signing" = yes ]; then
      # makensis signs the uninstaller with this command before packing it.
      makensis -V2 -WX -INPUTCHARSET UTF8 -DOUTFILE="$installer" \
        -DSIGN="\"$root/scripts/sign-windows.sh\" \"$PELK_PUBLISHER_HOME_PAGE\"" "$build/release/pelk.nsi"
      "$root/scripts/sign-windows.sh" "$PELK_PUBLISHER_HOME_PAGE" "$installer"
    else
      makensis -V2 -WX -INPUTCHARSET UTF8 -DOUTFILE="$installer" "$build/release/pelk.nsi"
    fi
  fi
done

(cd "$dist" && sha256sum -- * >SHA256SUMS)
if [ -n "${PELK_GPG_KEY:-}" ]; then
  echo "== SHA256SUMS.asc"
  gpg --yes --armor --local-user "$PELK_GPG_KEY" --detach-sign \
    --output "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
fi
echo "== dist/"
ls -l "$dist"
