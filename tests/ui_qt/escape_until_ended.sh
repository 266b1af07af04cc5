# Sourced inside a session that started pelk as $pid: presses Esc until
# pelk ends (one pressed while a split still holds the window is dropped),
# for 30 s at most, then ends it. Sets result to pelk's exit status when
# that is not 0, and to 3 when Esc did not end it.
tenths=0
while kill -0 "$pid" 2>/dev/null && [ "$tenths" -lt 300 ]; do
  [ $((tenths % 20)) -ne 0 ] || xdotool key Escape
  tenths=$((tenths + 1))
  sleep 0.1
done
if kill "$pid" 2>/dev/null; then
  echo "Esc did not end pelk" >&2
  result=3
fi
wait "$pid" || result=$?
