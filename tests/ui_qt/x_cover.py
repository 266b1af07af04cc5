#!/usr/bin/env python3
"""Covers part of an X window with a window of our own, takes it away and
tells whether the window under it painted that part again within a time.

    x_cover.py WINDOW X Y WIDTH HEIGHT [SECONDS]

X, Y, WIDTH and HEIGHT are in the window's pixels. Exit status 0 when no
pixel of the cover is left in the area, 1 otherwise. Talks to the X server
through libX11 (ctypes), as xdotool does.
"""
import ctypes
import ctypes.util
import sys
import time

COVER = 0xFF00FF  # a colour the window never shows


def main():
    window, x, y, width, height = (int(arg, 0) for arg in sys.argv[1:6])
    seconds = float(sys.argv[6]) if len(sys.argv) > 6 else 1.0
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                        ctypes.c_ulong]
    x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                          ctypes.c_int, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_ulong)]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("x_cover.py: no X display")
    root = x11.XDefaultRootWindow(display)
    left, top, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x11.XTranslateCoordinates(display, window, root, x, y, ctypes.byref(left), ctypes.byref(top),
                              ctypes.byref(child))
    left, top = left.value, top.value

    # No window manager runs: a plain window goes where it is put, on top.
    cover = x11.XCreateSimpleWindow(display, root, left, top, width, height, 0, 0, COVER)
    x11.XMapRaised(display, cover)
    x11.XSync(display, 0)
    time.sleep(0.3)
    x11.XDestroyWindow(display, cover)
    x11.XSync(display, 0)

    all_planes, z_pixmap = 0xFFFFFFFF, 2
    deadline = time.monotonic() + seconds
    while True:
        image = x11.XGetImage(display, root, left, top, width, height, all_planes, z_pixmap)
        left_over = sum(1 for py in range(0, height, 2) for px in range(0, width, 2)
                        if x11.XGetPixel(image, px, py) & 0xFFFFFF == COVER)
        x11.XDestroyImage(image)
        if left_over == 0 or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    x11.XCloseDisplay(display)
    print(f"{left_over} pixels of the cover left")
    sys.exit(0 if left_over == 0 else 1)


main()
