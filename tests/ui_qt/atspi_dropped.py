"""Keys and clicks given during a long split are dropped; the summary shows.

Finds the window of the running pelk (process PID) through AT-SPI, with a
raw file open, and presses Return to split it. Once the split has begun
(LOG, its Pelk.log, has grown), the keys and the click that would end
pelk if they reached the window go to it: Return (the focus is on "Exit"),
Escape, Alt+E and a click on "Exit". Once the status list ends with the
summary and the window takes keys again (a Tab moves the focus), pelk must
still run, its split must have gone on after the input came, and the list
must show its last line, not its first.

    atspi_dropped.py PID LOG
Run inside a D-Bus session (dbus-run-session) with pelk started there,
accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1).
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_status import find, lines_of, status_list  # noqa: E402

TIMEOUT_S = 120


def fail(message):
    print("atspi_dropped.py: " + message, file=sys.stderr)
    sys.exit(1)


def poll(condition, timeout_s=TIMEOUT_S):
    """Polls `condition` until it gives something true, and returns that;
    None once `timeout_s` have passed."""
    end = time.monotonic() + timeout_s
    while time.monotonic() < end:
        try:
            result = condition()
        except Exception:  # a window going away takes its objects along
            result = None
        if result:
            return result
        time.sleep(0.1)
    return None


def wait_for(what, condition, timeout_s=TIMEOUT_S):
    return poll(condition, timeout_s) or fail("timed out waiting for " + what)


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A process that has ended but is not yet reaped is no running pelk.
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().split(") ")[-1][0] != "Z"


def application_of(node):
    while node.get_role() != Atspi.Role.APPLICATION:
        node = node.get_parent()
    return node


def control(app, name):
    return find(
        app,
        lambda node: node.get_role() in (Atspi.Role.PUSH_BUTTON, Atspi.Role.CHECK_BOX)
        and node.get_name() == name,
    )


def focused(node):
    return node.get_state_set().contains(Atspi.StateType.FOCUSED)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def file_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def key(*names):
    subprocess.run(["xdotool", "key"] + list(names), check=True)


def main():
    pid, log = int(sys.argv[1]), sys.argv[2]
    listbox = wait_for("the status list", lambda: status_list(pid), 30)
    if lines_of(listbox) != ["Open file OK!"]:
        fail("the list holds %r before the split" % lines_of(listbox))
    app = application_of(listbox)
    exit_button = control(app, "Exit")

    key("Return")
    wait_for("the split to begin", lambda: file_size(log) > 0)
    centre = exit_button.get_extents(Atspi.CoordType.SCREEN)
    key("Return", "Escape", "alt+e")
    subprocess.run(
        ["xdotool", "mousemove", str(centre.x + centre.width // 2),
         str(centre.y + centre.height // 2), "click", "1"],
        check=True,
    )
    log_after_input = file_size(log)

    wait_for(
        "the summary",
        lambda: not running(pid) or lines_of(listbox)[-1].startswith("discarded"),
    )
    log_at_end = file_size(log)
    # The focus sits on "Exit" after the split. A Tab that the window takes
    # moves it on; one pressed before the window takes input is dropped too.
    wait_for("the focus on Exit", lambda: not running(pid) or focused(exit_button), 30)
    for _ in range(20):
        if not running(pid):
            fail("pelk ended after the split")
        key("Tab")
        if poll(lambda: not focused(exit_button), 1):
            break
    else:
        fail("the window takes no keys after the split")
    if not running(pid):
        fail("pelk ended after the split")
    if log_after_input >= log_at_end:
        fail("the split had ended before the input came (%d of %d log bytes)"
             % (log_after_input, log_at_end))
    lines = lines_of(listbox)
    children = [listbox.get_child_at_index(i) for i in range(listbox.get_child_count())]
    if not showing(children[-1]) or showing(children[0]):
        fail("the list shows %r" % [line for line, child in zip(lines, children) if showing(child)])
    print(
        'Return, Escape, Alt+E and a click on Exit during the split (at %d of %d log bytes) '
        'were dropped; the list shows its last line "%s"' % (log_after_input, log_at_end, lines[-1])
    )


if __name__ == "__main__":
    main()
