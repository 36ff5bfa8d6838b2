#!/usr/bin/env python3
"""Draws the stand-in promotion pictures of the publisher stub.

Run from anywhere: python3 tools/publisher-stub/make_pictures.py
Writes icon_tent.png, icon_fish.png, banner_h.png and banner_v.png into
data/images/uploads/ next to this script. Only the standard library is used.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "images", "uploads")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def rounded_alpha(x, y, w, h, r):
    """Coverage of a rounded square, with one pixel of soft edge."""
    cx = min(max(x + 0.5, r), w - r)
    cy = min(max(y + 0.5, r), h - r)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    return int(255 * max(0.0, min(1.0, r - d + 0.5)))


def in_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def tent(x, y):
    s = 192
    colour = mix((120, 190, 240), (250, 220, 170), y / (s * 0.7))
    if math.hypot(x - 150, y - 45) < 18:
        colour = (255, 214, 90)  # sun
    if y > s * 0.68:
        colour = mix((110, 175, 80), (70, 135, 60), (y - s * 0.68) / (s * 0.32))
    if in_triangle(x, y, (96, 52), (34, 150), (158, 150)):
        colour = (235, 120, 50)
        if in_triangle(x, y, (96, 92), (78, 150), (114, 150)):
            colour = (120, 55, 30)  # door
    return colour + (rounded_alpha(x, y, s, s, 36),)


def fish(x, y):
    s = 192
    colour = mix((90, 170, 220), (30, 90, 160), y / s)
    wave = 8 * math.sin(x / 14.0)
    if abs(y - 40 - wave) < 3:
        colour = (200, 230, 250)
    ex, ey = (x - 92) / 52.0, (y - 110) / 30.0
    if ex * ex + ey * ey <= 1.0:
        colour = mix((255, 170, 60), (250, 120, 40), (y - 80) / 60.0)
        if math.hypot(x - 122, y - 102) < 6:
            colour = (40, 40, 50)  # eye
    if in_triangle(x, y, (44, 110), (14, 82), (14, 138)):
        colour = (250, 120, 40)  # tail
    for bx, by, br in ((140, 70, 6), (152, 52, 4), (160, 36, 3)):
        if abs(math.hypot(x - bx, y - by) - br) < 1.2:
            colour = (230, 245, 255)  # bubbles
    return colour + (rounded_alpha(x, y, s, s, 36),)


def banner(width, height):
    def pixel(x, y):
        t = (x / width + y / height) / 2
        colour = mix((255, 236, 190), (250, 190, 120), t)
        if (x // 30 + y // 30) % 2 == 0 and ((x % 30) - 15) ** 2 + ((y % 30) - 15) ** 2 < 9:
            colour = mix(colour, (255, 255, 255), 0.6)
        return colour + (255,)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "icon_tent.png"), 192, 192, tent)
    write_png(os.path.join(OUT, "icon_fish.png"), 192, 192, fish)
    write_png(os.path.join(OUT, "banner_h.png"), 780, 300, banner(780, 300))
    write_png(os.path.join(OUT, "banner_v.png"), 300, 780, banner(300, 780))


if __name__ == "__main__":
    main()
