#!/usr/bin/env python3
"""Draws the lobby's icons as .ico files (Python standard library only).

Usage: make_icons.py OUTPUT_DIR
Writes VantoGame.ico (the lobby icon, resource 134) in 16, 32 and 48 pixels.
"""
import math
import os
import struct
import sys


def lerp(a, b, t):
    return a + (b - a) * t


def lobby_pixel(x, y, size):
    """RGBA of the lobby icon: a rounded square in a blue-violet gradient with a white V."""
    s = float(size)
    u, v = (x + 0.5) / s, (y + 0.5) / s
    radius = 0.22
    dx = max(radius - u, 0.0, u - (1 - radius))
    dy = max(radius - v, 0.0, v - (1 - radius))
    dist = math.hypot(dx, dy) - radius
    coverage = max(0.0, min(1.0, 0.5 - dist * s))
    if coverage <= 0:
        return (0, 0, 0, 0)
    t = (u + v) / 2
    r, g, b = lerp(40, 120, t), lerp(110, 60, t), lerp(230, 200, t)
    # The "V": two strokes meeting at the bottom centre.
    def stroke(x0, y0, x1, y1, w):
        px, py = u - x0, v - y0
        lx, ly = x1 - x0, y1 - y0
        h = max(0.0, min(1.0, (px * lx + py * ly) / (lx * lx + ly * ly)))
        return math.hypot(px - lx * h, py - ly * h) - w
    d = min(stroke(0.26, 0.26, 0.5, 0.76, 0.075), stroke(0.74, 0.26, 0.5, 0.76, 0.075))
    ink = max(0.0, min(1.0, 0.5 - d * s))
    r, g, b = lerp(r, 255, ink), lerp(g, 255, ink), lerp(b, 255, ink)
    # A soft highlight on the upper half.
    if v < 0.45:
        r, g, b = lerp(r, 255, 0.12), lerp(g, 255, 0.12), lerp(b, 255, 0.12)
    return (int(r), int(g), int(b), int(255 * coverage))


def icon_image(size, pixel):
    """One icon image: BITMAPINFOHEADER, 32-bit BGRA rows bottom-up, then the AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    mask_rows = []
    mask_stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        row = bytearray()
        mask = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            row += bytes((b, g, r, a))
            if a == 0:
                mask[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
        mask_rows.append(bytes(mask))
    return header + b''.join(rows) + b''.join(mask_rows)


def write_ico(path, sizes, pixel):
    images = [icon_image(s, pixel) for s in sizes]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    write_ico(os.path.join(out_dir, 'VantoGame.ico'), [16, 32, 48], lobby_pixel)


if __name__ == '__main__':
    main()
