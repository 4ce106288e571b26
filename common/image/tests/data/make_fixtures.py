#!/usr/bin/env python3
"""Writes the picture fixtures of the image tests (BMP, GIF, PNG) into this
folder. The pixels follow simple formulas that the tests repeat:
  palette pictures: index(x, y) = (x + 2 * y) % 6 over the colours PALETTE;
  colour pictures:  rgb(x, y) = (x * 40, y * 60, 200 - x * 10).
The JPEG fixtures were written once with libjpeg at quality 95 and are kept
as they are: colour.jpg (and its progressive twin progressive.jpg) is 32 x 16
with four 16 x 8 blocks, red and green on top, blue and white below; grey.jpg
is 16 x 16 with grey = 16 * x."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 0, 255), (0, 255, 255),
           (128, 128, 128)]
W, H = 10, 9


def index(x, y):
    return (x + 2 * y) % 6


def rgb(x, y):
    return (x * 40 % 256, y * 60 % 256, (200 - x * 10) % 256)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# ---- BMP ----
def bmp_rows(depth, w, h, pixel):
    rowlen = (depth * w + 31) // 32 * 4
    out = b""
    for y in range(h - 1, -1, -1):  # bottom-up
        row = bytearray()
        if depth == 24:
            for x in range(w):
                r, g, b = pixel(x, y)
                row += bytes((b, g, r))
        elif depth == 8:
            row += bytes(pixel(x, y) for x in range(w))
        elif depth == 4:
            for x in range(0, w, 2):
                hi = pixel(x, y)
                lo = pixel(x + 1, y) if x + 1 < w else 0
                row.append(hi << 4 | lo)
        elif depth == 1:
            for x in range(0, w, 8):
                v = 0
                for k in range(8):
                    if x + k < w and pixel(x + k, y):
                        v |= 0x80 >> k
                row.append(v)
        row += bytes(rowlen - len(row))
        out += row
    return out


def info_header(w, h, depth, colours):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, depth, 0, 0, 2835, 2835, colours, 0)


def file_header(total, offset):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, offset)


def bmp(depth, pixel, table, w=W, h=H):
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in table)
    header = info_header(w, h, depth, len(table))
    rows = bmp_rows(depth, w, h, pixel)
    offset = 14 + len(header) + len(colours)
    return file_header(offset + len(rows), offset) + header + colours + rows


write("indexed8.bmp", bmp(8, index, PALETTE))
write("colour24.bmp", bmp(24, rgb, []))
# Packed bitmap: no file header, 4 bits per pixel.
packed = bmp(4, index, PALETTE)[14:]
write("packed4.bmp", packed)
# OS/2 bitmap: 12-byte core header, 3-byte colour entries, 8 bits per pixel.
core = struct.pack("<IHHHH", 12, W, H, 1, 8)
core_colours = b"".join(bytes((b, g, r)) for r, g, b in PALETTE) + bytes(3 * (256 - len(PALETTE)))
core_rows = bmp_rows(8, W, H, index)
offset = 14 + len(core) + len(core_colours)
write("os2core.bmp", file_header(offset + len(core_rows), offset) + core + core_colours + core_rows)


# ---- GIF ----
def lzw(min_size, data):
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {bytes([i]): i for i in range(clear)}
    width, free = min_size + 1, end + 1
    bits, nbits, out = 0, 0, bytearray()

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    put(clear)
    cur = b""
    for byte in data:
        nxt = cur + bytes([byte])
        if nxt in table:
            cur = nxt
            continue
        put(table[cur])
        if free < 4096:
            table[nxt] = free
            free += 1
            if free > (1 << width) and width < 12:
                width += 1
        cur = bytes([byte])
    if cur:
        put(table[cur])
    put(end)
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        piece = out[i:i + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks + b"\x00")


def gif(interlaced=False, transparent=None, w=W, h=H):
    head = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 | 0x70 | 2, 0, 0)
    head += b"".join(bytes(c) for c in PALETTE)
    ext = b""
    if transparent is not None:
        ext = b"\x21\xF9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    order = list(range(h))
    if interlaced:
        order = list(range(0, h, 8)) + list(range(4, h, 8)) + list(range(2, h, 4)) + list(range(1, h, 2))
    pixels = bytes(index(x, y) for y in order for x in range(w))
    desc = b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0x40 if interlaced else 0)
    return head + ext + desc + lzw(3, pixels) + b"\x3B"


write("plain.gif", gif())
write("interlaced.gif", gif(interlaced=True))
write("transparent.gif", gif(transparent=5))
# Cut inside the image data: the rows decoded so far remain.
full = gif(w=40, h=30)
write("truncated.gif", full[:len(full) * 2 // 3])


# ---- PNG ----
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(colour_type, depth, rows, plte=None, trns=None, interlace=0, w=W, h=H):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, interlace))
    if plte:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in plte))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    return out


def raw_rows(pixel_bytes, xs, ys):
    return b"".join(b"\x00" + b"".join(pixel_bytes(x, y) for x in xs) for y in ys)


def adam7(pixel_bytes, w, h):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        xs, ys = list(range(x0, w, dx)), list(range(y0, h, dy))
        if xs and ys:
            out += raw_rows(pixel_bytes, xs, ys)
    return out


rgb_bytes = lambda x, y: bytes(rgb(x, y))
write("colour.png", png(2, 8, raw_rows(rgb_bytes, range(W), range(H))))
write("interlaced.png", png(2, 8, adam7(rgb_bytes, W, H), interlace=1))
write("indexed.png", png(3, 8, raw_rows(lambda x, y: bytes([index(x, y)]), range(W), range(H)), plte=PALETTE))
write("grey.png", png(0, 8, raw_rows(lambda x, y: bytes([x * 20 + y]), range(W), range(H))))
# Alpha 0 on the left half, opaque on the right: the left shows the background.
write("alpha.png", png(6, 8, raw_rows(lambda x, y: bytes(rgb(x, y)) + bytes([0 if x < W // 2 else 255]),
                                      range(W), range(H))))
# 16-bit colour: the high bytes remain.
write("deep16.png", png(2, 16, raw_rows(lambda x, y: b"".join(bytes([c, 0x55]) for c in rgb(x, y)), range(W),
                                       range(H))))
