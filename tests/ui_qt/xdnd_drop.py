#!/usr/bin/python3
"""Drops files onto an X window by the XDND protocol, as a file manager
does when the user lets go of them over the window.

    xdnd_drop.py WINDOW PATH...

WINDOW is the top-level window's id. Exit status 0 when the window took the
drop and said it had finished with it, 1 when it refused the drop, 2 when
it did not answer in time. Needs python3-xlib (Debian's python3).
"""
import os
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display
from Xlib.protocol import event

TIMEOUT = 10.0
XDND_VERSION = 5


def main():
    target_id = int(sys.argv[1], 0)
    paths = [os.path.abspath(path) for path in sys.argv[2:]]
    uri_list = "".join("file://" + urllib.parse.quote(path) + "\r\n" for path in paths).encode()

    connection = display.Display()
    atom = connection.intern_atom
    root = connection.screen().root
    target = connection.create_resource_object("window", target_id)
    aware = target.get_full_property(atom("XdndAware"), Xatom.ATOM)
    if not aware or not aware.value:
        sys.exit("xdnd_drop.py: the window takes no drops (no XdndAware)")
    version = min(XDND_VERSION, aware.value[0])

    # The drag's source: a window of ours that owns the drag's selection.
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)

    def send(name, data):
        message = event.ClientMessage(window=target, client_type=atom(name),
                                      data=(32, data + [0] * (5 - len(data))))
        target.send_event(message)
        connection.flush()

    # The middle of the window, on the screen.
    geometry = target.get_geometry()
    point = root.translate_coords(target, geometry.width // 2, geometry.height // 2)

    send("XdndEnter", [source.id, version << 24, atom("text/uri-list")])
    send("XdndPosition", [source.id, 0, (point.x << 16) | point.y, X.CurrentTime,
                          atom("XdndActionCopy")])

    deadline = time.monotonic() + TIMEOUT
    dropped = False
    while time.monotonic() < deadline:
        if not connection.pending_events():
            time.sleep(0.01)
            continue
        received = connection.next_event()
        if received.type == X.ClientMessage:
            name = connection.get_atom_name(received.client_type)
            words = received.data[1]
            if name == "XdndStatus" and not dropped:
                if not words[1] & 1:
                    send("XdndLeave", [source.id])
                    print("the window refused the drop")
                    sys.exit(1)
                send("XdndDrop", [source.id, 0, X.CurrentTime])
                dropped = True
            elif name == "XdndFinished":
                print("the window took the drop of %d file(s)" % len(paths))
                sys.exit(0)
        elif received.type == X.SelectionRequest:
            # The window asks for the dropped files' names.
            requestor = received.requestor
            requestor.change_property(received.property, received.target, 8, uri_list)
            notify = event.SelectionNotify(time=received.time, requestor=requestor,
                                           selection=received.selection, target=received.target,
                                           property=received.property)
            requestor.send_event(notify)
            connection.flush()
    print("the window did not answer the drop in time")
    sys.exit(2)


main()
