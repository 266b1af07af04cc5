# Sourced by the tests of the Windows installer (windows_test.sh,
# installer_test.sh) after scripts/wine-session.sh: a fresh Wine prefix for
# the installer, and where the installer puts Pelk in it.
#   installer_session_start FOLDER   wine_session_start in FOLDER/wine; sets
#                                    drive_c, instdir, shortcut and
#                                    uninstall_key
#   uninstalled                      true when no folder, shortcut or Apps
#                                    entry of Pelk is left

installer_session_start() {
  # Wine's menu builder would copy the Start-menu shortcut into this
  # machine's own menus.
  export WINEDLLOVERRIDES="winemenubuilder.exe=d"
  mkdir "$1/wine"
  wine_session_start "$1/wine"
  # The desktop process that wineboot started while it made the prefix
  # offers no ShellWindows, through which the installer asks Explorer to
  # start Pelk; a desktop started afresh does, as Explorer does on Windows.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
  drive_c=$WINEPREFIX/drive_c
  instdir="$drive_c/Program Files/Pelk"
  shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pelk.lnk"
  uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelk'
}

uninstalled() {
  [ ! -e "$instdir" ] && [ ! -e "$shortcut" ] && ! wine reg query "$uninstall_key" >/dev/null 2>&1
}
