"""Small drawing helpers shared by the banner and the icon."""

import math

from PIL import Image, ImageFont

CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(int(round(lerp(x, y, t))) for x, y in zip(c1, c2))


def vertical_gradient(size, top, bottom):
    w, h = size
    strip = Image.new("RGBA", (1, h))
    for y in range(h):
        strip.putpixel((0, y), mix(top, bottom, y / max(1, h - 1)))
    return strip.resize((w, h), Image.NEAREST)


def radial_glow(size, centre, radius, colour, strength):
    """Soft round light: alpha falls off smoothly from the centre."""
    w, h = size
    small = 64
    mask = Image.new("L", (small, small))
    for y in range(small):
        for x in range(small):
            d = math.hypot(x - small / 2 + 0.5, y - small / 2 + 0.5) / (small / 2)
            mask.putpixel((x, y), int(255 * strength * max(0.0, 1 - d) ** 1.6))
    mask = mask.resize((2 * radius, 2 * radius), Image.BICUBIC)
    layer = Image.new("RGBA", (w, h), colour + (0,))
    alpha = Image.new("L", (w, h), 0)
    alpha.paste(mask, (centre[0] - radius, centre[1] - radius))
    layer.putalpha(alpha)
    return layer


def font(path, px, index=0):
    return ImageFont.truetype(path, px, index=index)
