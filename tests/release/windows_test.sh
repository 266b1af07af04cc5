#!/bin/sh
# The Windows release files:
#   installer      in a fresh Wine prefix: a silent install, the installed
#                  pelk-split.exe splits the sample, the shortcut and the
#                  "Apps and features" entry exist; a silent uninstall
#                  leaves no file and no registry key behind; installed
#                  again into another folder, one copy stays; then
#                  tests/release/installer_test.sh (Pelk running, the
#                  PATH)
#   portable zips  unpacked, the 64-bit pelk-split.exe splits the sample in
#                  its folder; the 32-bit executables are checked for their
#                  machine type and imports (32-bit programs cannot run here)
# Every executable is stripped, hardened and carries a version resource, a
# manifest and a signature that osslsigncode verifies against the throwaway
# certificate. Each split is compared with what the Linux build's
# pelk-split makes.
#
#   windows_test.sh [DIST]   the Windows files of DIST (dist/ by default),
#                            made by scripts/test-packages.sh (--build)
# shellcheck source=tests/release/release-lib.sh
. "$(dirname "$0")/release-lib.sh"
release_start "${1:-}"
. "$root/scripts/wine-session.sh"
. "$root/tests/release/installer-session.sh"
cleanup() {
  status=$?
  wine_session_stop
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
use_throwaway_keys

env_file=$(release_env windows-x64)
# shellcheck disable=SC1090
. "$env_file"
version=$PELK_VERSION_TEXT
publisher=$PELK_PUBLISHER_NAME
home_page=$PELK_PUBLISHER_HOME_PAGE
file_version=$PELK_FILE_VERSION
copyright_notice=$PELK_COPYRIGHT_NOTICE
installer=$dist/$PELK_INSTALLER_NAME.exe
zip64=$dist/$PELK_PORTABLE_NAME.zip
staged64=$root/build/windows-x64/release/$PELK_PORTABLE_NAME
zip32=$dist/$(release_value windows-x86 PELK_PORTABLE_NAME).zip
make_reference

installer_session_start "$work"

# The files of the prefix, without the Temp folders: the uninstaller runs
# from a copy of itself there, which Windows deletes at the next start.
files_of_prefix() {
  (cd "$drive_c" && find . | grep -v '^\./users/[^/]*/Temp\(/\|$\)' | LC_ALL=C sort)
}

check_installer() {
  echo "== $(basename "$installer"): silent install and uninstall under Wine"
  check_signature "$installer"
  check_installer_manifest
  files_of_prefix >"$work/prefix-before"
  "$WINE_RUN" "$installer" /S || fail "the silent install ended with status $?"
  [ "$(ls "$instdir" | tr '\n' ' ')" = \
    "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt pelk-split.exe pelk.exe uninstall.exe " ] ||
    fail "installed: $(ls "$instdir" | tr '\n' ' ')"
  for file in pelk.exe pelk-split.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    cmp -s "$staged64/$file" "$instdir/$file" || fail "installed $file differs from the build's"
  done
  check_signature "$instdir/uninstall.exe"
  # For every user: the shortcut is in the common Start menu only.
  [ -f "$shortcut" ] || fail "no Start-menu shortcut"
  grep -aq 'Pelk\\pelk\.exe' "$shortcut" || fail "the shortcut does not lead to pelk.exe"
  find "$drive_c/users" -name 'Pelk.lnk' | grep -q . && fail "a shortcut in a user's Start menu"
  wine reg query "$uninstall_key" | tr -d '\r' >"$work/uninstall-key" || fail "no uninstall key"
  for value in "DisplayName REG_SZ Pelk" "DisplayVersion REG_SZ $version" "Publisher REG_SZ $publisher" \
    "URLInfoAbout REG_SZ $home_page" \
    'DisplayIcon REG_SZ C:\Program Files\Pelk\pelk.exe,0' \
    'UninstallString REG_SZ "C:\Program Files\Pelk\uninstall.exe"' \
    'QuietUninstallString REG_SZ "C:\Program Files\Pelk\uninstall.exe" /S'; do
    sed 's/^ *//; s/  */ /g' "$work/uninstall-key" | grep -qxF "$value" || fail "uninstall key lacks $value"
  done

  installed_split='C:\Program Files\Pelk\pelk-split.exe'
  [ "$("$WINE_RUN" "$installed_split" --version | tr -d '\r')" = "pelk-split (Pelk) $version" ] ||
    fail "installed pelk-split.exe --version"
  split_like_reference "$work/installed-split" "$WINE_RUN" "$installed_split"

  "$WINE_RUN" 'C:\Program Files\Pelk\uninstall.exe' /S || fail "the silent uninstall ended with status $?"
  # Its own file and the folder go right after it ended, from its copy
  # in Temp.
  wait_for 30 uninstalled || fail "files, shortcut or uninstall key stay after the uninstall"
  files_of_prefix | diff "$work/prefix-before" - || fail "the uninstall left files behind"
  for hive in HKLM HKCU; do
    wine reg export "$hive\\Software" "$work/$hive.reg" /y >/dev/null 2>&1 || fail "reg export $hive"
    if iconv -f UTF-16 -t UTF-8 "$work/$hive.reg" | grep -i 'pelk'; then
      fail "registry keys in $hive name Pelk after the uninstall"
    fi
  done
  echo "installed, split the sample, uninstalled without a trace"
}

# Installed into another folder while one is installed, the installer
# removes the first copy: one folder, one Apps entry, one shortcut, and they
# agree; its uninstall then leaves nothing. The second folder has a blank
# and a letter outside ASCII.
check_installer_elsewhere() {
  echo "== $(basename "$installer"): installed again into another folder"
  "$WINE_RUN" "$installer" /S || fail "the first install ended with status $?"
  other='C:\Other Pläce\Pelk'
  other_unix="$drive_c/Other Pläce/Pelk"
  # NSIS takes the rest of the command line after /D= as the folder, and
  # Wine would quote an argument with a blank: the folder goes in two.
  LC_ALL=C.UTF-8 "$WINE_RUN" "$installer" /S "/D=${other% *}" "${other#* }" ||
    fail "the second install ended with status $?"
  [ -f "$other_unix/pelk-split.exe" ] || fail "nothing installed in $other"
  [ ! -e "$instdir" ] || fail "the first copy stays: $(ls "$instdir" | tr '\n' ' ')"
  # reg query shows the letter in the console's code page; reg export
  # writes UTF-16.
  wine reg export "$uninstall_key" "$work/key.reg" /y >/dev/null 2>&1 || fail "no uninstall key"
  location=$(iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' | sed -n 's/^"InstallLocation"="\(.*\)"$/\1/p')
  [ "$location" = "$(printf '%s' "$other" | sed 's/\\/\\\\/g')" ] || fail "the Apps entry's folder is $location"
  grep -aq 'Other Pl.*Pelk\\pelk\.exe' "$shortcut" || fail "no shortcut to the second copy"
  LC_ALL=C.UTF-8 "$WINE_RUN" "$other\uninstall.exe" /S || fail "the uninstall ended with status $?"
  wait_for 30 sh -c "[ ! -e \"$other_unix\" ]" || fail "files stay in $other after the uninstall"
  wait_for 30 uninstalled || fail "shortcut or uninstall key stay after the uninstall"
  rmdir "$drive_c/Other Pläce" || fail "the uninstall left files beside $other"
  files_of_prefix | diff "$work/prefix-before" - || fail "the two installs left files behind"
  echo "the second install removed the first copy; its uninstall left nothing"
}

check_zips() {
  echo "== portable zips"
  for zip in "$zip64" "$zip32"; do
    name=$(basename "$zip" .zip)
    folder=$work/$name
    (cd "$work" && unzip -q "$zip")
    [ "$(ls "$folder" | tr '\n' ' ')" = \
      "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt pelk-split.exe pelk.exe survey.raw " ] ||
      fail "$name holds $(ls "$folder" | tr '\n' ' ')"
    check_notices "$folder/THIRD-PARTY-NOTICES.txt" nlohmann-json winpthreads mingw-w64-runtime gcc-runtime
    sed 's/$/\r/' "$root/LICENSE" | cmp -s - "$folder/LICENSE.txt" || fail "$name: LICENSE.txt"
    cmp -s "$sample" "$folder/survey.raw" || fail "$name: survey.raw"
    # Every line of the texts ends in CR LF, and README.txt names this version.
    for text in README.txt THIRD-PARTY-NOTICES.txt; do
      [ "$(grep -c "$(printf '\r')\$" "$folder/$text")" -eq "$(wc -l <"$folder/$text")" ] ||
        fail "$name: $text has lines without CR LF"
    done
    head -n 1 "$folder/README.txt" | grep -qF "Pelk $version" || fail "$name: README.txt version"
  done

  folder=$work/$(basename "$zip64" .zip)
  check_executables x86_64 pei-x86-64 "$folder"
  split_like_reference "$folder" "$WINE_RUN" "$folder/pelk-split.exe"
  check_executables i686 pei-i386 "$work/$(basename "$zip32" .zip)"
  echo "64-bit pelk-split.exe split the sample in its unpacked folder; machine types and imports hold"
}

# Machine type, subsystem and imported DLLs of both executables.
#   check_executables ARCH FORMAT FOLDER
check_executables() {
  for exe in pelk.exe pelk-split.exe; do
    file=$3/$exe
    "$1-w64-mingw32-objdump" -f "$file" | grep -q "file format $2\$" || fail "$file is no $2"
    headers=$("$1-w64-mingw32-objdump" -p "$file")
    case $exe in
      pelk.exe) subsystem="(Windows GUI)" ;;
      *) subsystem="(Windows CUI)" ;;
    esac
    echo "$headers" | grep -q "^Subsystem.*$subsystem" || fail "$file: subsystem is not $subsystem"
    foreign=$(echo "$headers" | sed -n 's/^\tDLL Name: //p' |
      grep -viE '^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|msvcrt|advapi32)\.dll$' || true)
    [ -z "$foreign" ] || fail "$file imports $foreign"
    "$1-w64-mingw32-nm" "$file" 2>&1 | grep -q "no symbols" || fail "$file has symbols"
    "$1-w64-mingw32-objdump" -h "$file" | grep -q ' \.debug' && fail "$file has debug sections"
    # Hardened: ASLR (high-entropy at 64 bits), DEP, and libssp's stack
    # protector linked in.
    flags="DYNAMIC_BASE NX_COMPAT"
    [ "$1" = x86_64 ] && flags="$flags HIGH_ENTROPY_VA"
    for flag in $flags; do
      echo "$headers" | sed -n '/^DllCharacteristics/,/^SizeOf/p' | grep -qw "$flag" || fail "$file is not $flag"
    done
    grep -aqF "*** stack smashing detected ***" "$file" || fail "$file has no stack protector"
    if [ "$exe" = pelk.exe ]; then
      grep -aqF "$home_page?from=Pelk" "$file" || fail "$file: the home page button is not $home_page"
    fi
    check_resources "$1" "$file"
    check_signature "$file"
  done
}

# The mingw builds compile with the stack protector and fortified calls.
check_windows_flags() {
  for build in "$root/build/windows-x64" "$root/build/windows-x86"; do
    grep -q '^CMAKE_CXX_FLAGS:STRING=.*-fstack-protector-strong -D_FORTIFY_SOURCE=2' "$build/CMakeCache.txt" ||
      fail "$build compiles without -fstack-protector-strong -D_FORTIFY_SOURCE=2"
  done
}

# An Authenticode signature that osslsigncode verifies against the
# throwaway certificate.
check_signature() {
  osslsigncode verify -CAfile "$PELK_SIGN_CERT" -in "$1" >"$work/verify.out" 2>&1 ||
    { cat "$work/verify.out" >&2; fail "$1: no valid signature"; }
}

# The installer's own manifest asks for the administrator and is DPI aware
# (NSIS writes it into the resources uncompressed).
check_installer_manifest() {
  python3 "$root/tests/release/windows_manifest.py" installer "$installer" || fail "the installer's manifest"
}

# The version resource (this version, the maker) and the manifest (Windows
# 7 to 11, asInvoker, long paths, no code page of its own) of an executable,
# read from the file as windres decompiles it.
#   check_resources ARCH FILE
check_resources() {
  "$1-w64-mingw32-windres" -i "$2" -O rc >"$work/resources.rc" || fail "$2: no resources"
  numbers=$(echo "$file_version" | sed 's/\./, /g')
  for line in " FILEVERSION $numbers" " PRODUCTVERSION $numbers" \
    "VALUE \"CompanyName\", \"$publisher\"" "VALUE \"LegalCopyright\", \"$copyright_notice\"" \
    "VALUE \"FileVersion\", \"$file_version\"" "VALUE \"ProductVersion\", \"$file_version\"" \
    "VALUE \"OriginalFilename\", \"$(basename "$2")\""; do
    sed 's/^ *\(VALUE\)/\1/' "$work/resources.rc" | grep -qxF "$line" || fail "$2: no $line in its version"
  done
  # The manifest's text, from the string lines of resource type 24.
  sed -n '/^1 24 /,/^END/p' "$work/resources.rc" | sed -n 's/^  "\(.*\)\\n"$/\1/p' | sed 's/""/"/g' \
    >"$work/manifest.xml"
  python3 "$root/tests/release/windows_manifest.py" program "$work/manifest.xml" || fail "$2: manifest"
}

check_windows_flags
check_installer
check_installer_elsewhere
"$root/tests/release/installer_test.sh" "$installer"
check_zips
