#!/usr/bin/python3
"""Lays out the desk's icons in the hicolor theme from the packaging icons.

    hicolor_icons.py <icons dir> <theme dir> <icon name>

The icons folder holds PNG pictures named after their size (32x32.png,
128x128@2x.png for the 256-pixel picture of the 128 size at scale 2), an ICO
and an ICNS file whose entries are PNG pictures. Every square size found
becomes <theme dir>/<N>x<N>/apps/<icon name>.png, taken from a plain PNG when
there is one, else from the ICNS, else from the ICO; a @2x PNG also becomes
<N>x<N>@2/apps/<icon name>.png. Prints what it wrote. Standard library only.
"""
import os
import re
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(data):
    """Width and height from a PNG's header; None when the bytes are no PNG."""
    if len(data) < 24 or not data.startswith(PNG_SIGNATURE) or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def ico_pictures(data):
    """The PNG entries of an ICO file."""
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1:
        raise ValueError("not an icon file")
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        yield data[offset:offset + size]


def icns_pictures(data):
    """The PNG entries of an ICNS file."""
    if data[:4] != b"icns":
        raise ValueError("not an icns file")
    end = min(struct.unpack_from(">I", data, 4)[0], len(data))
    at = 8
    while at + 8 <= end:
        length = struct.unpack_from(">I", data, at + 4)[0]
        if length < 8:
            raise ValueError("broken icns entry")
        yield data[at + 8:at + length]
        at += length


def pictures(icons_dir):
    """(rank, folder, png bytes) of every square PNG picture; lower ranks win."""
    readers = {".icns": (1, icns_pictures), ".ico": (2, ico_pictures)}
    for name in sorted(os.listdir(icons_dir)):
        with open(os.path.join(icons_dir, name), "rb") as f:
            data = f.read()
        stem, ext = os.path.splitext(name)
        if ext == ".png":
            size = png_size(data)
            named = re.fullmatch(r"(\d+)x(\d+)(@2x)?", stem)
            if not size or not named or size[0] != size[1]:
                raise ValueError(f"{name}: not a square PNG named after its size")
            scale = 2 if named.group(3) else 1
            if size[0] != int(named.group(1)) * scale:
                raise ValueError(f"{name}: is {size[0]}x{size[1]}")
            if scale == 2:
                yield 0, f"{named.group(1)}x{named.group(1)}@2", data
            yield 0, f"{size[0]}x{size[0]}", data
        elif ext in readers:
            rank, read = readers[ext]
            for entry in read(data):
                size = png_size(entry)
                if size and size[0] == size[1]:
                    yield rank, f"{size[0]}x{size[0]}", entry


def main(icons_dir, theme_dir, icon_name):
    chosen = {}
    for rank, folder, data in pictures(icons_dir):
        if folder not in chosen or rank < chosen[folder][0]:
            chosen[folder] = (rank, data)
    for folder in sorted(chosen, key=lambda f: (int(f.split("x")[0]), f)):
        path = os.path.join(theme_dir, folder, "apps", icon_name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(chosen[folder][1])
        print(os.path.relpath(path, theme_dir))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    main(*sys.argv[1:])
