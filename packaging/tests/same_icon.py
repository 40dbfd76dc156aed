#!/usr/bin/python3
"""Says whether a window's _NET_WM_ICON shows the same picture as a PNG icon.

    convert icon.png -depth 8 RGBA:- | same_icon.py <xprop output>

The xprop output is `_NET_WM_ICON = W, H, ARGB, ...` (xprop -notype 32c).
Both pictures are laid over grey; they are the same picture when they have
the same size and no more than a tenth of their pixels differ by more than
a third of the range in any channel: the window's icon is drawn pixel by
pixel, the theme's is anti-aliased, so their edges may differ. Exits 1 when
they differ; prints the share of differing pixels.
"""
import re
import sys


def over_grey(r, g, b, a):
    return tuple((c * a + 128 * (255 - a)) // 255 for c in (r, g, b))


def main(xprop_file):
    with open(xprop_file) as f:
        text = f.read()
    values = [int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []
    rgba = sys.stdin.buffer.read()
    if len(values) < 2:
        print("the window carries no icon")
        return 1
    width, height, argb = values[0], values[1], values[2:]
    if width * height * 4 != len(rgba) or len(argb) != width * height:
        print(f"the window's icon is {width}x{height}, the theme's has {len(rgba) // 4} pixels")
        return 1
    differing = 0
    for i, pixel in enumerate(argb):
        window = over_grey((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, pixel >> 24)
        theme = over_grey(*rgba[4 * i:4 * i + 4])
        if max(abs(x - y) for x, y in zip(window, theme)) > 85:
            differing += 1
    share = differing / len(argb)
    print(f"{width}x{height}, {differing} of {len(argb)} pixels differ")
    return 0 if share <= 0.1 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
