#!/usr/bin/env python3
"""Draws the program's icon, a quill across a chequered flag, and writes
res/quillet.ico with 16, 32 and 48 pixel images, each a PNG image with alpha
(which Windows reads in an icon from Vista on: a third of the size of the same
pixels as a bitmap with its mask, in each exe). Only the standard library is
used, so the icon can be made again anywhere: python3 res/make-icon.py
"""
import math
import os
import struct
import zlib

SIZES = (16, 32, 48)
SAMPLES = 4  # per pixel and axis, for smooth edges


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def over(top, bottom):
    """Porter-Duff 'over' of two straight-alpha RGBA colours (0..1)."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    rgb = tuple((top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3))
    return rgb + (a,)


def flag(x, y):
    """The chequered flag on its pole, waving a little."""
    if 0.06 <= x <= 0.11 and 0.06 <= y <= 0.96:
        return (0.30, 0.30, 0.33, 1.0)
    if not 0.11 <= x <= 0.80:
        return None
    wave = 0.035 * math.sin((x - 0.11) * 2.0 * math.pi * 1.1)
    top, bottom = 0.08 + wave, 0.56 + wave
    if not top <= y <= bottom:
        return None
    if y - top < 0.025 or bottom - y < 0.025 or 0.80 - x < 0.025:
        return (0.10, 0.10, 0.12, 1.0)  # the flag's hem
    col = int((x - 0.11) / (0.69 / 4))
    row = int((y - top) / (0.48 / 3))
    return (0.08, 0.08, 0.10, 1.0) if (col + row) % 2 == 0 else (0.97, 0.97, 0.95, 1.0)


def quill(x, y):
    """A feather quill from its nib (lower left) to its tip (upper right)."""
    nib, tip = (0.26, 0.95), (0.96, 0.16)
    ax, ay = tip[0] - nib[0], tip[1] - nib[1]
    length = math.hypot(ax, ay)
    ux, uy = ax / length, ay / length
    dx, dy = x - nib[0], y - nib[1]
    t = (dx * ux + dy * uy) / length  # 0 at the nib, 1 at the tip
    s = (dx * -uy + dy * ux) / length  # across the feather
    if not 0.0 <= t <= 1.0:
        return None
    if t < 0.16:
        # The cut nib: a narrow dark wedge.
        half = 0.004 + 0.028 * (t / 0.16)
        if abs(s) <= half:
            return (0.16, 0.12, 0.10, 1.0)
        return None
    u = (t - 0.16) / 0.84
    half = 0.17 * math.sin(math.pi * u) ** 0.75 * (1.0 - 0.35 * u)
    side = 1.0 if s > 0 else 0.75  # the vane is wider on one side
    if abs(s) > half * side:
        return None
    # Two notches where the barbs part.
    for at in (0.42, 0.66):
        if abs(u - at - 0.25 * abs(s)) < 0.018 and abs(s) > 0.35 * half:
            return None
    if abs(s) < 0.012:
        return (0.93, 0.93, 0.88, 1.0)  # the shaft
    light = 0.55 + 0.45 * (abs(s) / max(half, 1e-6))
    blue = (0.10, 0.32, 0.78, 1.0)
    pale = (0.45, 0.75, 0.98, 1.0)
    colour = mix(blue, pale, light - 0.55)
    if abs(s) > half * side - 0.03:
        colour = mix(colour, (0.05, 0.15, 0.45, 1.0), 0.7)  # the outline
    return colour


def pixel(size, px, py):
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            colour = (0.0, 0.0, 0.0, 0.0)
            for layer in (flag, quill):
                c = layer(x, y)
                if c:
                    colour = over(c, colour)
            a = colour[3]
            for i in range(3):
                total[i] += colour[i] * a
            total[3] += a
    n = SAMPLES * SAMPLES
    a = total[3] / n
    if a <= 0:
        return (0, 0, 0, 0)
    rgb = [min(255, round(total[i] / total[3] * 255)) for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], round(a * 255))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def image(size):
    """One icon image: a PNG file of 8-bit RGBA rows, top-down, unfiltered."""
    rows = [[pixel(size, x, y) for x in range(size)] for y in range(size)]
    raw = b"".join(b"\0" + bytes(v for rgba in row for v in rgba) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    images = [image(size) for size in SIZES]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quillet.ico")
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
