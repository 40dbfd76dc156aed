#!/usr/bin/python3
"""Draws the desk's packaging icons into native/icons/: a white classical bank
building (pediment, four columns, base) on a blue #2563eb rounded square, the
same picture the program draws for its 32x32 window icon, at every size.

    tools/icons/draw_icons.py [output dir]

Writes 32x32.png, 128x128.png, 128x128@2x.png, icon.icns (PNG-based ic07,
ic08, ic09) and icon.ico (PNG-based 16, 32, 48, 256). Standard library only.
"""
import os
import struct
import sys
import zlib

BLUE = (0x25, 0x63, 0xEB)
# The picture on a 32-unit grid; a pixel x of the 32x32 icon covers [x, x + 1).
RADIUS = 6.0
RECTS = [
    (7, 13, 25, 14),  # entablature
    (8, 14, 10, 22), (12, 14, 14, 22), (18, 14, 20, 22), (22, 14, 24, 22),  # columns
    (7, 22, 25, 24),  # base
    (5, 24, 27, 26),  # step
]


def in_square(x, y):
    cx = min(max(x, RADIUS), 32 - RADIUS)
    cy = min(max(y, RADIUS), 32 - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def in_building(x, y):
    if 6 <= y < 13:  # pediment: 2 units wide at the top, 17 at the bottom
        half = 1.0 + (y - 6) * 7.5 / 6.0
        return 16 - half <= x <= 16 + half
    return any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in RECTS)


def render(size, samples=4):
    """RGBA rows, anti-aliased by sampling each pixel on a samples x samples grid."""
    rows = []
    unit = 32.0 / size
    for py in range(size):
        row = bytearray()
        for px in range(size):
            inside = white = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * unit
                    y = (py + (sy + 0.5) / samples) * unit
                    if in_square(x, y):
                        inside += 1
                        white += in_building(x, y)
            n = samples * samples
            if inside == 0:
                row += b"\0\0\0\0"
                continue
            mix = white / inside
            row += bytes(round(c + (255 - c) * mix) for c in BLUE) + bytes([round(255 * inside / n)])
        rows.append(bytes(row))
    return rows


def png(rows):
    size = len(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icns(pngs):
    body = b"".join(kind + struct.pack(">I", len(data) + 8) + data for kind, data in pngs)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def ico(pngs):
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = 6 + 16 * len(pngs)
    entries, blobs = b"", b""
    for size, data in pngs:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    return header + entries + blobs


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../native/icons")
    os.makedirs(out, exist_ok=True)
    images = {size: png(render(size)) for size in (16, 32, 48, 128, 256, 512)}
    files = {
        "32x32.png": images[32],
        "128x128.png": images[128],
        "128x128@2x.png": images[256],
        "icon.icns": icns([(b"ic07", images[128]), (b"ic08", images[256]), (b"ic09", images[512])]),
        "icon.ico": ico([(s, images[s]) for s in (16, 32, 48, 256)]),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
