# Sourced by the Windows scripts, with $root (the repository) set: a
# private Wine and X display.
#   wine_session_start FOLDER   fresh prefix FOLDER/wineprefix, Xvfb, server
#   wine_session_set_dpi DPI    the DPI of the programs started after it
#   wine_session_stop           ends what wine_session_start started
# Windows programs then run with "$WINE_RUN" PROGRAM.exe ARGUMENTS...

WINE_RUN=$root/scripts/wine-run.sh
wine_session_xvfb=""

wine_session_start() {
  export WINEDEBUG=-all WINEPREFIX="$(cd "$1" && pwd)/wineprefix"
  # A display of our own: the first free number from 90 on.
  display=90
  while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  wine_session_xvfb=$!
  export DISPLAY=":$display"

  # A server left running would outlive its deleted prefix.
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # One server for all runs, and a first run with every stdio on
  # /dev/null: otherwise runs with piped output wait seconds or hang.
  wineserver -p
  wineboot -i </dev/null >/dev/null 2>&1
  # Without a window manager, closing a window would take 2 s.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    </dev/null >/dev/null 2>&1
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
}

wine_session_set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    </dev/null >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
}

wine_session_stop() {
  wineserver -k 2>/dev/null || true
  if [ -n "$wine_session_xvfb" ]; then
    kill "$wine_session_xvfb" 2>/dev/null || true
    wait "$wine_session_xvfb" 2>/dev/null || true
    wine_session_xvfb=""
  fi
}
