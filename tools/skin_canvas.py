"""A small RGB canvas for drawing the lobby's skin pictures with the Python standard library.

Shapes are drawn with anti-aliased edges; texts are rasterised by ImageMagick (convert) with
the CJK font the machine has (fonts-wqy-microhei), because the standard library has no font
engine. Pictures are written as 24-bit BMP directly and as JPEG through ImageMagick.
"""
import math
import os
import struct
import subprocess
import tempfile

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def mix(a, b, t):
    """Colour between a and b (t = 0 gives a)."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.w = width
        self.h = height
        self.px = bytearray(bytes(colour) * (width * height))

    # --- pixels ---
    def get(self, x, y):
        i = (y * self.w + x) * 3
        return (self.px[i], self.px[i + 1], self.px[i + 2])

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def blend(self, x, y, c, a):
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        if a >= 1:
            self.set(x, y, c)
            return
        i = (y * self.w + x) * 3
        p = self.px
        p[i] = int(p[i] + (c[0] - p[i]) * a + 0.5)
        p[i + 1] = int(p[i + 1] + (c[1] - p[i + 1]) * a + 0.5)
        p[i + 2] = int(p[i + 2] + (c[2] - p[i + 2]) * a + 0.5)

    # --- fills ---
    def fill(self, x0, y0, x1, y1, c):
        row = bytes(c) * max(0, x1 - x0)
        for y in range(max(0, y0), min(self.h, y1)):
            i = (y * self.w + x0) * 3
            self.px[i:i + len(row)] = row

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        n = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            self.fill(x0, y, x1, y + 1, mix(top, bottom, (y - y0) / n))

    def hgradient(self, x0, y0, x1, y1, left, right):
        n = max(1, x1 - x0 - 1)
        for x in range(x0, x1):
            self.fill(x, y0, x + 1, y1, mix(left, right, (x - x0) / n))

    def rounded(self, x0, y0, x1, y1, r, colour, corners=(1, 1, 1, 1), alpha=1.0):
        """Rounded rectangle [x0, x1) x [y0, y1) with anti-aliased corners.
        corners: top-left, top-right, bottom-left, bottom-right (1 = rounded)."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                cov = 1.0
                cx = cy = None
                if x < x0 + r and y < y0 + r and corners[0]:
                    cx, cy = x0 + r, y0 + r
                elif x >= x1 - r and y < y0 + r and corners[1]:
                    cx, cy = x1 - r, y0 + r
                elif x < x0 + r and y >= y1 - r and corners[2]:
                    cx, cy = x0 + r, y1 - r
                elif x >= x1 - r and y >= y1 - r and corners[3]:
                    cx, cy = x1 - r, y1 - r
                if cx is not None:
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    cov = max(0.0, min(1.0, r - d + 0.5))
                if cov > 0:
                    self.blend(x, y, colour, cov * alpha)

    def rounded_gradient(self, x0, y0, x1, y1, r, top, bottom, corners=(1, 1, 1, 1)):
        n = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            c = mix(top, bottom, (y - y0) / n)
            # one row of the rounded shape
            for x in range(x0, x1):
                cov = 1.0
                cx = cy = None
                if x < x0 + r and y < y0 + r and corners[0]:
                    cx, cy = x0 + r, y0 + r
                elif x >= x1 - r and y < y0 + r and corners[1]:
                    cx, cy = x1 - r, y0 + r
                elif x < x0 + r and y >= y1 - r and corners[2]:
                    cx, cy = x0 + r, y1 - r
                elif x >= x1 - r and y >= y1 - r and corners[3]:
                    cx, cy = x1 - r, y1 - r
                if cx is not None:
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    cov = max(0.0, min(1.0, r - d + 0.5))
                if cov > 0:
                    self.blend(x, y, c, cov)

    def outline(self, x0, y0, x1, y1, r, colour, corners=(1, 1, 1, 1), alpha=1.0):
        """One-pixel anti-aliased outline of a rounded rectangle."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                cx = cy = None
                if x < x0 + r and y < y0 + r and corners[0]:
                    cx, cy = x0 + r, y0 + r
                elif x >= x1 - r and y < y0 + r and corners[1]:
                    cx, cy = x1 - r, y0 + r
                elif x < x0 + r and y >= y1 - r and corners[2]:
                    cx, cy = x0 + r, y1 - r
                elif x >= x1 - r and y >= y1 - r and corners[3]:
                    cx, cy = x1 - r, y1 - r
                if cx is not None:
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    cov = max(0.0, 1.0 - abs(d - (r - 0.5)))
                else:
                    edge = x == x0 or x == x1 - 1 or y == y0 or y == y1 - 1
                    cov = 1.0 if edge else 0.0
                if cov > 0:
                    self.blend(x, y, colour, cov * alpha)

    def disc(self, cx, cy, r, colour, alpha=1.0):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, colour, max(0.0, min(1.0, r - d + 0.5)) * alpha)

    def line(self, xa, ya, xb, yb, colour, width=1.0, alpha=1.0):
        """Anti-aliased thick line segment."""
        minx, maxx = int(min(xa, xb) - width - 1), int(max(xa, xb) + width + 2)
        miny, maxy = int(min(ya, yb) - width - 1), int(max(ya, yb) + width + 2)
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy or 1e-9
        for y in range(miny, maxy):
            for x in range(minx, maxx):
                px, py = x + 0.5, y + 0.5
                t = max(0.0, min(1.0, ((px - xa) * dx + (py - ya) * dy) / length2))
                d = math.hypot(px - (xa + t * dx), py - (ya + t * dy))
                self.blend(x, y, colour, max(0.0, min(1.0, width / 2 - d + 0.5)) * alpha)

    def cut_corner(self, x0, y0, r, corner, mask=(0, 0, 0)):
        """Paints the outside of a rounded corner with the near-black window mask, hard-edged,
        so the corner pixels read as holes. corner: 'tl', 'tr', 'bl', 'br'; (x0, y0) is the
        corner's outer pixel."""
        for j in range(r):
            for i in range(r):
                # distance of this pixel's centre from the arc centre
                px, py = i + 0.5, j + 0.5
                if math.hypot(r - px, r - py) > r:
                    x = x0 + i if corner in ("tl", "bl") else x0 - i
                    y = y0 + j if corner in ("tl", "tr") else y0 - j
                    self.set(x, y, mask)

    # --- pictures ---
    def paste(self, other, x, y, sx=0, sy=0, w=None, h=None):
        w = other.w if w is None else w
        h = other.h if h is None else h
        for j in range(h):
            if 0 <= y + j < self.h:
                src = ((sy + j) * other.w + sx) * 3
                dst = ((y + j) * self.w + x) * 3
                self.px[dst:dst + w * 3] = other.px[src:src + w * 3]

    def crop(self, x, y, w, h):
        c = Canvas(w, h)
        c.paste(self, 0, 0, x, y, w, h)
        return c

    def map_colours(self, function):
        """Applies function(r, g, b) -> (r, g, b) to every pixel."""
        cache = {}
        p = self.px
        for i in range(0, len(p), 3):
            key = (p[i], p[i + 1], p[i + 2])
            out = cache.get(key)
            if out is None:
                out = cache[key] = bytes(function(*key))
            p[i:i + 3] = out

    # --- text ---
    def text(self, x, y, string, size, colour, bold=False, alpha=1.0):
        mask = text_mask(string, size, bold)
        for j in range(mask.h):
            for i in range(mask.w):
                a = mask.a[j * mask.w + i]
                if a:
                    self.blend(x + i, y + j, colour, a / 255.0 * alpha)

    def text_centered(self, x0, y0, x1, y1, string, size, colour, bold=False, alpha=1.0):
        mask = text_mask(string, size, bold)
        self.text(x0 + (x1 - x0 - mask.w) // 2, y0 + (y1 - y0 - mask.h) // 2, string, size,
                  colour, bold, alpha)

    # --- files ---
    def save_bmp(self, path):
        stride = (self.w * 3 + 3) & ~3
        image = bytearray(stride * self.h)
        for y in range(self.h):
            src = self.px[y * self.w * 3:(y + 1) * self.w * 3]
            row = bytearray(len(src))
            row[0::3] = src[2::3]
            row[1::3] = src[1::3]
            row[2::3] = src[0::3]
            dst = (self.h - 1 - y) * stride  # bottom-up rows
            image[dst:dst + len(row)] = row
        header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(image), 2835,
                           2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + image)

    def save_jpg(self, path, quality=95):
        with tempfile.TemporaryDirectory() as folder:
            ppm = os.path.join(folder, "picture.ppm")
            with open(ppm, "wb") as f:
                f.write(b"P6\n%d %d\n255\n" % (self.w, self.h))
                f.write(bytes(self.px))
            # 4:4:4 sampling keeps the thin borders and the near-black corner masks sharp.
            subprocess.run(["convert", ppm, "-strip", "-sampling-factor", "1x1,1x1,1x1",
                            "-quality", str(quality), "jpg:" + path], check=True)


class TextMask:
    def __init__(self, w, h, a):
        self.w, self.h, self.a = w, h, a


_text_cache = {}


def text_mask(string, size, bold=False):
    key = (string, size, bold)
    if key in _text_cache:
        return _text_cache[key]
    command = ["convert", "-background", "black", "-fill", "white", "-font", FONT,
               "-pointsize", str(size)]
    if bold:  # the font has no bold face: a thin outline of the glyphs thickens them
        command += ["-stroke", "white", "-strokewidth", "0.7"]
    command += ["label:" + string, "-trim", "+repage", "-depth", "8", "pgm:-"]
    data = subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout
    # P5\n<w> <h>\n255\n<pixels>
    parts = data.split(b"\n", 3)
    w, h = (int(v) for v in parts[1].split())
    mask = TextMask(w, h, parts[3][:w * h])
    _text_cache[key] = mask
    return mask
