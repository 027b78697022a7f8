#!/usr/bin/env python3
"""Draws the lobby's icons as .ico files (Python standard library only).

Usage: make_icons.py OUTPUT_DIR
Writes VantoGame.ico (the lobby icon, resource 134) in 16, 32 and 48 pixels, the game icons
of the game list (GameNNN.ico: a coloured one for installed games and a grey one for the
others), the expand and collapse glyphs of the game tree (GlyphNNN.ico) and the icon of the
web game "HRV" (Game193.ico).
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


def clamp01(x):
    return max(0.0, min(1.0, x))


def symbol_distance(symbol, u, v):
    """Signed distance (in icon units) to the white symbol in the middle of a game icon."""
    cx, cy = u - 0.5, v - 0.5
    if symbol == 'circle':
        return abs(math.hypot(cx, cy) - 0.2) - 0.06
    if symbol == 'diamond':
        return abs(cx) + abs(cy) - 0.24
    if symbol == 'square':
        return max(abs(cx), abs(cy)) - 0.17
    if symbol == 'cross':
        return min(max(abs(cx) - 0.07, abs(cy) - 0.24), max(abs(cx) - 0.24, abs(cy) - 0.07))
    if symbol == 'triangle':
        return max(-cy - 0.2, cy * 0.5 + abs(cx) - 0.14)
    if symbol == 'ring2':
        return min(abs(math.hypot(cx + 0.1, cy) - 0.14), abs(math.hypot(cx - 0.1, cy) - 0.14)) - 0.04
    if symbol == 'bars':
        return max(abs(cy) - 0.22, abs((cx + 0.3) % 0.2 - 0.1) - 0.045, abs(cx) - 0.22)
    if symbol == 'star':
        a = math.atan2(cy, cx)
        r = math.hypot(cx, cy)
        edge = 0.15 + 0.09 * math.cos(5 * a)
        return r - edge
    if symbol == 'sword':
        return min(max(abs(cx) - 0.04, abs(cy + 0.03) - 0.22), max(abs(cx) - 0.15, abs(cy - 0.12) - 0.035))
    return math.hypot(cx, cy) - 0.15


def game_pixel_maker(rgb, symbol, grey):
    """A game icon: a rounded square with a top-lit colour and a white symbol; the grey
    version (games not installed) is desaturated and lighter."""
    def pixel(x, y, size):
        s = float(size)
        u, v = (x + 0.5) / s, (y + 0.5) / s
        radius = 0.2
        dx = max(radius - u + 0.03, 0.0, u - (1 - radius - 0.03))
        dy = max(radius - v + 0.03, 0.0, v - (1 - radius - 0.03))
        coverage = clamp01(0.5 - (math.hypot(dx, dy) - radius) * s)
        if coverage <= 0:
            return (0, 0, 0, 0)
        shade = 1.15 - 0.45 * v
        r, g, b = (min(255.0, c * shade) for c in rgb)
        ink = clamp01(0.5 - symbol_distance(symbol, u, v) * s)
        r, g, b = lerp(r, 255, ink), lerp(g, 255, ink), lerp(b, 255, ink)
        if grey:
            y_ = 0.3 * r + 0.59 * g + 0.11 * b
            r = g = b = lerp(y_, 235, 0.35)
        return (int(r), int(g), int(b), int(255 * coverage))
    return pixel


def glyph_pixel_maker(expanded, style):
    """The expand glyph of a root row: a small box with a minus (expanded) or a plus; style 0
    is a filled blue box, style 1 an outlined grey one."""
    def pixel(x, y, size):
        s = float(size)
        u, v = (x + 0.5) / s, (y + 0.5) / s
        inside = 0.06 <= u <= 0.94 and 0.06 <= v <= 0.94
        if not inside:
            return (0, 0, 0, 0)
        border = u < 0.16 or u > 0.84 or v < 0.16 or v > 0.84
        bar = abs(v - 0.5) < 0.09 and 0.25 < u < 0.75
        stem = (not expanded) and abs(u - 0.5) < 0.09 and 0.25 < v < 0.75
        if style == 0:
            if bar or stem:
                return (255, 255, 255, 255)
            return (40, 110, 200, 255) if not border else (20, 70, 150, 255)
        if bar or stem:
            return (60, 60, 60, 255)
        return (120, 120, 120, 255) if border else (250, 250, 250, 255)
    return pixel


# Game code -> (icon of a game that is not installed, icon of an installed one, colour, symbol).
GAME_ICONS = [
    ('PLM', 149, 150, (200, 60, 40), 'sword'),
    ('RWTS', 171, 170, (40, 140, 70), 'star'),
    ('KSKS', 157, 156, (60, 90, 200), 'diamond'),
    ('NFPA', 159, 158, (200, 140, 20), 'circle'),
    ('MVRT', 161, 160, (130, 60, 180), 'cross'),
    ('QH', 163, 162, (20, 150, 170), 'triangle'),
    ('WB', 165, 164, (180, 50, 120), 'ring2'),
    ('TPVN', 167, 166, (90, 110, 40), 'bars'),
    ('FZ', 169, 168, (170, 90, 50), 'square'),
    ('SOLK', 175, 174, (50, 60, 110), 'dot'),
]


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    write_ico(os.path.join(out_dir, 'VantoGame.ico'), [16, 32, 48], lobby_pixel)
    for _, grey_id, colour_id, rgb, symbol in GAME_ICONS:
        write_ico(os.path.join(out_dir, 'Game%d.ico' % grey_id), [16, 32],
                  game_pixel_maker(rgb, symbol, True))
        write_ico(os.path.join(out_dir, 'Game%d.ico' % colour_id), [16, 32],
                  game_pixel_maker(rgb, symbol, False))
    write_ico(os.path.join(out_dir, 'Game193.ico'), [16, 32],
              game_pixel_maker((220, 40, 60), 'circle', False))
    for icon_id, expanded, style in ((152, True, 0), (151, False, 0), (191, True, 1), (190, False, 1)):
        write_ico(os.path.join(out_dir, 'Glyph%d.ico' % icon_id), [12, 16, 32],
                  glyph_pixel_maker(expanded, style))


if __name__ == '__main__':
    main()
