#!/usr/bin/env python3
"""Draws the creating page's clip, filecopy.avi: a sheet of paper that leaves one
folder, flies over in an arc and lands in another, 20 frames at 10 per second.

The file is a silent AVI with one video stream of 8-bit frames compressed with
run-length encoding (BI_RLE8), the form the standard Windows animation control
plays without a codec. Only the Python standard library is used, so the build
can run it on any host.

    make_filecopy_avi.py OUTPUT.avi
"""

import math
import struct
import sys

WIDTH, HEIGHT = 272, 60
FRAMES_HELD, FRAMES_MOVING = 2, 16  # still frames at each end, frames in flight
FRAMES_PER_SECOND = 10

# Palette: index 0 is the background (the control takes the top-left pixel as
# its transparent colour), the rest are the drawing's colours.
PALETTE = [
    (192, 192, 192),  # 0 background, the classic dialog face
    (0, 0, 0),  # 1 outline
    (255, 214, 92),  # 2 folder
    (214, 160, 32),  # 3 folder's back and shade
    (255, 255, 255),  # 4 paper
    (40, 72, 176),  # 5 lines of text on the paper
]

BACKGROUND, OUTLINE, FOLDER, FOLDER_BACK, PAPER, INK = range(6)

FOLDER_W, FOLDER_H = 58, 34
FOLDER_TOP = HEIGHT - FOLDER_H - 4
LEFT_FOLDER_X, RIGHT_FOLDER_X = 14, WIDTH - 14 - FOLDER_W
SHEET_W, SHEET_H = 22, 28
SHEET_REST_TOP = FOLDER_TOP - 6  # a sheet in a folder shows its upper part
ARC_HEIGHT = SHEET_REST_TOP - 2


class Canvas:
    def __init__(self):
        self.rows = [bytearray([BACKGROUND] * WIDTH) for _ in range(HEIGHT)]

    def fill(self, left, top, width, height, colour):
        for y in range(max(top, 0), min(top + height, HEIGHT)):
            row = self.rows[y]
            for x in range(max(left, 0), min(left + width, WIDTH)):
                row[x] = colour

    def box(self, left, top, width, height, colour):
        """A filled rectangle with a one-pixel outline."""
        self.fill(left, top, width, height, OUTLINE)
        self.fill(left + 1, top + 1, width - 2, height - 2, colour)


def folder_back(c, x):
    # The tab and the back wall, behind the sheet.
    c.box(x + 2, FOLDER_TOP - 5, 22, 7, FOLDER_BACK)
    c.box(x, FOLDER_TOP, FOLDER_W, FOLDER_H, FOLDER_BACK)


def folder_front(c, x):
    # The front flap, lower than the back, in front of the sheet.
    c.box(x, FOLDER_TOP + 10, FOLDER_W, FOLDER_H - 10, FOLDER)
    c.fill(x + 3, FOLDER_TOP + 12, FOLDER_W - 6, 1, PAPER)


def sheet(c, left, top):
    c.box(left, top, SHEET_W, SHEET_H, PAPER)
    c.fill(left + SHEET_W - 6, top + 1, 5, 5, FOLDER_BACK)  # a folded corner
    for line in range(4):
        c.fill(left + 4, top + 6 + line * 5, SHEET_W - 8 - (4 if line == 3 else 0), 2, INK)


def frame(t):
    """The picture at t, from 0 (in the left folder) to 1 (in the right one)."""
    c = Canvas()
    folder_back(c, LEFT_FOLDER_X)
    folder_back(c, RIGHT_FOLDER_X)
    start = LEFT_FOLDER_X + (FOLDER_W - SHEET_W) // 2
    end = RIGHT_FOLDER_X + (FOLDER_W - SHEET_W) // 2
    left = round(start + (end - start) * t)
    top = round(SHEET_REST_TOP - ARC_HEIGHT * math.sin(math.pi * t))
    sheet(c, left, top)
    folder_front(c, LEFT_FOLDER_X)
    folder_front(c, RIGHT_FOLDER_X)
    return c


def rle8(canvas):
    """Encoded-mode runs only, rows bottom-up, an end-of-line after each row but
    the last and an end-of-bitmap after it."""
    out = bytearray()
    rows = list(reversed(canvas.rows))
    for n, row in enumerate(rows):
        x = 0
        while x < WIDTH:
            run = 1
            while x + run < WIDTH and run < 255 and row[x + run] == row[x]:
                run += 1
            out += bytes([run, row[x]])
            x += run
        out += b"\x00\x01" if n == len(rows) - 1 else b"\x00\x00"
    return bytes(out)


def chunk(fourcc, data):
    pad = b"\x00" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, fourcc, body):
    return kind + struct.pack("<I", len(body) + 4) + fourcc + body


def avi(frames):
    largest = max(len(f) for f in frames)
    count = len(frames)
    palette = b"".join(bytes([b, g, r, 0]) for r, g, b in PALETTE)
    palette += bytes(4 * (256 - len(PALETTE)))

    avih = struct.pack(
        "<IIIIIIIIII16x",
        1_000_000 // FRAMES_PER_SECOND,  # microseconds per frame
        largest * FRAMES_PER_SECOND,  # maximum bytes per second
        0,  # padding granularity
        0x10,  # AVIF_HASINDEX
        count,
        0,  # initial frames
        1,  # streams
        largest,  # suggested buffer size
        WIDTH,
        HEIGHT,
    )
    strh = struct.pack(
        "<4s4sIHHIIIIIIIIhhhh",
        b"vids",
        b"RLE ",
        0,  # flags
        0,  # priority
        0,  # language
        0,  # initial frames
        1,  # scale
        FRAMES_PER_SECOND,  # rate: rate / scale frames per second
        0,  # start
        count,  # length in frames
        largest,  # suggested buffer size
        0xFFFFFFFF,  # quality: the default
        0,  # sample size: frames vary in size
        0,
        0,
        WIDTH,
        HEIGHT,
    )
    strf = (
        struct.pack(
            "<IiiHHIIiiII",
            40,  # header size
            WIDTH,
            HEIGHT,  # positive: rows bottom-up
            1,  # planes
            8,  # bits per pixel
            1,  # BI_RLE8
            largest,  # image size: room for the largest frame
            0,
            0,
            256,  # colours used
            0,  # important colours: all
        )
        + palette
    )
    hdrl = riff_list(
        b"LIST", b"hdrl", chunk(b"avih", avih) + riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", strf))
    )
    movi_body = b""
    index = b""
    for f in frames:
        offset = 4 + len(movi_body)  # from the 'movi' fourcc
        index += struct.pack("<4sIII", b"00dc", 0x10, offset, len(f))  # AVIIF_KEYFRAME
        movi_body += chunk(b"00dc", f)
    movi = riff_list(b"LIST", b"movi", movi_body)
    return riff_list(b"RIFF", b"AVI ", hdrl + movi + chunk(b"idx1", index))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    steps = [0.0] * FRAMES_HELD
    steps += [i / (FRAMES_MOVING - 1) for i in range(FRAMES_MOVING)]
    steps += [1.0] * FRAMES_HELD
    frames = [rle8(frame(t)) for t in steps]
    with open(sys.argv[1], "wb") as out:
        out.write(avi(frames))


if __name__ == "__main__":
    main()
