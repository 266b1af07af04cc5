#!/usr/bin/env python3
"""Draws Pelk's icon: one trace on the left that forks into three coloured
traces on the right, on a rounded dark tile. Writes icons/pelk-<size>.png
for 256, 48 and 24 pixels and pelk.ico holding all three (the 256 image as
PNG, the small ones as 32-bit bitmaps)."""
import math
import struct
import zlib

SIZES = (256, 48, 24)
SAMPLES = 4  # supersampling per axis


def rounded_tile(x, y):
    r, lo, hi = 0.18, 0.04, 0.96
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and lo <= x <= hi and lo <= y <= hi


TRACES = [  # (colour, end height)
    ((255, 196, 61), 0.28),
    ((104, 214, 140), 0.50),
    ((96, 170, 255), 0.72),
]


def trace_y(t, end):
    """Height of a trace at t in [0, 1]: a wiggle that forks after 0.45."""
    base = 0.50 + 0.06 * math.sin(t * 26.0) * (1.0 - t)
    fork = min(max((t - 0.45) / 0.30, 0.0), 1.0)
    fork = fork * fork * (3 - 2 * fork)
    return base + (end - 0.50) * fork


def colour_at(x, y, size):
    if not rounded_tile(x, y):
        return None
    width = max(0.035, 1.6 / size)
    for colour, end in TRACES:
        if 0.14 <= x <= 0.86 and abs(y - trace_y((x - 0.14) / 0.72, end)) <= width:
            return colour
    shade = int(40 + 30 * (1 - y))
    return (shade // 2, shade // 2 + 8, shade + 30)


def render(size):
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                  (py + (sy + 0.5) / SAMPLES) / size, size)
                    if c:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            n = acc[3]
            if n:
                row.append((acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (SAMPLES * SAMPLES)))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def png(pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def dib(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(pixels) for p in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b"".join(
        bytes(sum((1 << (7 - b)) for b in range(8) if x * 8 + b < size and row[x * 8 + b][3] == 0)
              for x in range(mask_row))
        for row in reversed(pixels))
    return header + colour + mask


def ico(images):
    entries, data = [], []
    offset = 6 + 16 * len(images)
    for size, blob in images:
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset))
        data.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(data)


images = []
for size in SIZES:
    pixels = render(size)
    encoded = png(pixels)
    with open(f"icons/pelk-{size}.png", "wb") as out:
        out.write(encoded)
    images.append((size, encoded if size == 256 else dib(pixels)))
with open("pelk.ico", "wb") as out:
    out.write(ico(images))
print("icons written")
