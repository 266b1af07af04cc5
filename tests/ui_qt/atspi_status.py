"""What a screen reader meets of pelk's status list, read through AT-SPI.

Waits for the window of the running pelk (process PID) in the desktop's
accessibility tree, checks that its status list is a list named "Status"
that holds "Open file OK!", then presses KEY (xdotool, to whatever has the
focus) and listens to the list's events until it holds as many lines as
the window shows after the split. Every line the split appended must have
come as an object:children-changed:add event of the list, in order, with
the new line as its child, and nothing else may have come.

    atspi_status.py PID KEY
Run inside a D-Bus session (dbus-run-session) with pelk started there,
accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1).
"""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TIMEOUT_S = 30


def fail(message):
    print("atspi_status.py: " + message, file=sys.stderr)
    sys.exit(1)


def find(node, matches, depth=0):
    """The first node under `node` (itself included) that `matches`."""
    if node is None or depth > 12:
        return None
    try:
        if matches(node):
            return node
        count = node.get_child_count()
    except GLib.Error:
        return None
    for index in range(count):
        found = find(node.get_child_at_index(index), matches, depth + 1)
        if found is not None:
            return found
    return None


def status_list(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except GLib.Error:
            continue
        return find(app, lambda node: node.get_role() == Atspi.Role.LIST)
    return None


def lines_of(listbox):
    return [listbox.get_child_at_index(i).get_name() for i in range(listbox.get_child_count())]


def main():
    pid, key = int(sys.argv[1]), sys.argv[2]
    loop = GLib.MainLoop()
    state = {"list": None, "events": [], "before": None, "error": None, "focus": 0,
             "presses": 0, "focus_at_press": 0, "pressed_at": 0.0, "split": False}

    def on_event(event):
        if event.type.startswith("object:state-changed:focused"):
            try:
                if event.detail1 == 1 and event.source.get_process_id() == pid:
                    state["focus"] += 1
            except GLib.Error:
                pass
            return
        if state["list"] is None or event.source != state["list"]:
            return
        child = event.any_data
        name = child.get_name() if isinstance(child, Atspi.Accessible) else None
        state["events"].append(name)

    listener = Atspi.EventListener.new(on_event)
    events = ("object:children-changed:add", "object:state-changed:focused")

    def register():
        for name in events:
            listener.deregister(name)
            listener.register(name)

    register()

    # The listener reaches pelk some time after it was registered: the focus
    # is moved away and back (Tab, Shift+Tab) until a move is heard and the
    # focus is where it was; only then is KEY pressed.
    def warmed_up():
        heard = state["focus"] > state["focus_at_press"]
        if state["presses"] > 0 and state["presses"] % 2 == 0 and heard:
            return True
        if state["presses"] > 0 and not heard and time.monotonic() - state["pressed_at"] < 0.5:
            return False
        # An application that came up with the registry may have missed the
        # news of the listener: it is told again.
        if state["focus"] == 0 and state["presses"] > 0 and state["presses"] % 4 == 0:
            register()
        move = "Tab" if state["presses"] % 2 == 0 else "shift+Tab"
        state["focus_at_press"] = state["focus"]
        state["pressed_at"] = time.monotonic()
        state["presses"] += 1
        subprocess.run(["xdotool", "key", move], check=True)
        return False

    def step():
        if state["list"] is None:
            state["list"] = status_list(pid)
            if state["list"] is None:
                return True
            listbox = state["list"]
            if listbox.get_name() != "Status":
                state["error"] = 'the status list is named "%s"' % listbox.get_name()
                loop.quit()
                return False
            state["before"] = lines_of(listbox)
            if state["before"] != ["Open file OK!"]:
                state["error"] = "the list holds %r before the split" % state["before"]
                loop.quit()
                return False
        if not state["split"]:
            if warmed_up():
                state["split"] = True
                subprocess.run(["xdotool", "key", key], check=True)
            return True
        shown = lines_of(state["list"])
        # Done once the summary is shown and every line has been told.
        if any(line.startswith("Found") for line in shown) and len(state["events"]) >= len(
            shown
        ) - len(state["before"]):
            loop.quit()
            return False
        return True

    def give_up():
        state["error"] = "timed out"
        loop.quit()
        return False

    GLib.timeout_add(100, step)
    GLib.timeout_add_seconds(TIMEOUT_S, give_up)
    loop.run()
    if state["list"] is None:
        fail("no status list of pelk in the accessibility tree")
    shown = lines_of(state["list"])
    if state["error"]:
        fail("%s; shown %d lines, heard %d events" % (state["error"], len(shown), len(state["events"])))
    appended = shown[len(state["before"]) :]
    # The event's index is Qt's own (one past AT-SPI's index of the child in
    # Qt 6.4); the child itself is what a screen reader reads.
    if state["events"] != appended:
        fail("heard %r, expected %r" % (state["events"], appended))
    print(
        'the list "Status" told each of the %d lines of the split as it came, the last "%s"'
        % (len(appended), appended[-1])
    )


if __name__ == "__main__":
    main()
