#!/bin/sh
# Installs the Debian packages that the build needs and that are missing.
#   install-deps.sh [build] [test] [gui] [windows] [package] [bench] [x86]
set -eu

packages="g++ cmake ninja-build make python3"
for part in "$@"; do
  case "$part" in
    build) packages="$packages nlohmann-json3-dev" ;;
    bench) packages="$packages time" ;;
    x86) packages="$packages g++-multilib qemu-user-static" ;;
    test) packages="$packages libgtest-dev googletest tmux strace exfatprogs exfat-fuse fusefat dosfstools" ;;
    gui) packages="$packages qt6-base-dev qt6-base-dev-tools libgl-dev xvfb xauth xdotool openbox fonts-arphic-uming python3-xlib at-spi2-core dbus-daemon python3-pyatspi gir1.2-atspi-2.0" ;;
    windows) packages="$packages g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools wine wine64 fonts-wine xvfb xauth" ;;
    package) packages="$packages dpkg-dev lintian desktop-file-utils appstream man-db nsis zip unzip file strace osslsigncode gnupg openssl tmux bash-completion" ;;
    *) echo "install-deps.sh: unknown part $part" >&2; exit 2 ;;
  esac
done

missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *" installed") ;;
    *) missing="$missing $package" ;;
  esac
done

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  # shellcheck disable=SC2086
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
fi
