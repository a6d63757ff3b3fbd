#!/usr/bin/env python3
"""Draws Padwell's pictures: the program icon (PNG at 16, 32, 48 and 256 pixels, a
"00" on a green tile), the hand cursor HAND-M.CUR and the row-drag pointer drag.ico.
Run it in this folder after changing a drawing; the outputs are committed."""

import struct
import zlib

SAMPLES = 4  # sub-samples per pixel side, for smooth edges


def render(size, inside):
    """RGBA rows of a size x size picture; inside(x, y) gives the colour (r, g, b, a)
    at a point of the unit square, or None where the picture is transparent."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    c = inside(x, y)
                    if c:
                        a = c[3] / 255.0
                        for i in range(3):
                            acc[i] += c[i] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if acc[3] > 0:
                colour = [round(acc[i] / acc[3]) for i in range(3)]
            else:
                colour = [0, 0, 0]
            row.append((*colour, round(alpha * 255)))
        rows.append(row)
    return rows


def rounded_box(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def ring(x, y, cx, cy, rx, ry, thickness):
    outer = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1
    inner = ((x - cx) / (rx - thickness)) ** 2 + ((y - cy) / (ry - thickness)) ** 2 <= 1
    return outer and not inner


GREEN = (31, 111, 74, 255)
WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)


def program_icon(x, y):
    if not rounded_box(x, y, 0.02, 0.02, 0.98, 0.98, 0.18):
        return None
    for cx in (0.31, 0.69):
        if ring(x, y, cx, 0.5, 0.15, 0.3, 0.075):
            return WHITE
    return GREEN


def outlined(shape, width):
    """Black shape with a white rim of `width`, the usual look of a pointer."""
    def inside(x, y):
        if shape(x, y):
            return BLACK
        for dx, dy in ((width, 0), (-width, 0), (0, width), (0, -width),
                       (width * 0.7, width * 0.7), (-width * 0.7, width * 0.7),
                       (width * 0.7, -width * 0.7), (-width * 0.7, -width * 0.7)):
            if shape(x + dx, y + dy):
                return WHITE
        return None
    return inside


def hand(x, y):
    """A hand pointing up with its index finger; the finger tip is near (0.41, 0.05)."""
    u = 1 / 32
    return (rounded_box(x, y, 11 * u, 2 * u, 15 * u, 18 * u, 2 * u)          # index finger
            or rounded_box(x, y, 15 * u, 11 * u, 19 * u, 18 * u, 2 * u)     # middle finger
            or rounded_box(x, y, 19 * u, 12 * u, 23 * u, 19 * u, 2 * u)     # ring finger
            or rounded_box(x, y, 23 * u, 13 * u, 27 * u, 20 * u, 2 * u)     # little finger
            or rounded_box(x, y, 11 * u, 16 * u, 27 * u, 29 * u, 4 * u)     # palm
            or rounded_box(x, y, 6 * u, 15 * u, 13 * u, 19 * u, 2 * u))     # thumb


def drag_arrows(x, y):
    """A row with an arrow up and an arrow down: a row being moved."""
    u = 1 / 32
    row = 6 * u <= x <= 26 * u and 13 * u <= y <= 19 * u
    up = 4 * u <= y <= 11 * u and abs(x - 16 * u) <= (y - 4 * u) * 0.9
    down = 21 * u <= y <= 28 * u and abs(x - 16 * u) <= (28 * u - y) * 0.9
    return row or up or down


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    """The image of an icon directory entry: a 32-bit bottom-up bitmap of twice the
    height, followed by its 1-bit AND mask (1 = transparent)."""
    size = len(rows)
    mask_stride = ((size + 31) // 32) * 4
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for i, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def icon_directory(rows, cursor_hot_spot=None):
    """An .ico file, or a .cur file when a hot spot is given: the entry's planes and
    bit count fields then hold the hot spot."""
    image = dib(rows)
    size = len(rows)
    kind = 2 if cursor_hot_spot else 1
    field1, field2 = cursor_hot_spot if cursor_hot_spot else (1, 32)
    return (struct.pack("<HHH", 0, kind, 1)
            + struct.pack("<BBBBHHII", size, size, 0, 0, field1, field2, len(image), 22)
            + image)


if __name__ == "__main__":
    for size in (16, 32, 48, 256):
        with open(f"padwell-{size}.png", "wb") as out:
            out.write(png(render(size, program_icon)))
    with open("HAND-M.CUR", "wb") as out:
        out.write(icon_directory(render(32, outlined(hand, 1.2 / 32)), cursor_hot_spot=(13, 2)))
    with open("drag.ico", "wb") as out:
        out.write(icon_directory(render(32, outlined(drag_arrows, 1.2 / 32))))
