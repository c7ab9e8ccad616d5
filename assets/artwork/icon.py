"""The program icon: a white paper clip on a green rounded square."""

import math

from PIL import Image, ImageDraw, ImageFilter

from .common import lerp, mix, vertical_gradient

GREEN_TOP = (86, 196, 96)
GREEN_BOTTOM = (30, 140, 62)
GREEN_RIM = (20, 110, 48)


def clip_centreline():
    """Points along a classic double-loop paper clip, upright, unit scale."""
    pts = []

    def line(p, q, n=40):
        for i in range(n):
            t = i / n
            pts.append((lerp(p[0], q[0], t), lerp(p[1], q[1], t)))

    def arc(cx, cy, r, a0, a1, n=60):
        for i in range(n):
            a = math.radians(lerp(a0, a1, i / n))
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    # Outer tail down the left, round the bottom, up the right,
    # round the top, down the middle, round the inner bottom, inner tail up.
    line((-1.0, -0.9), (-1.0, 1.45))
    arc(0.0, 1.45, 1.0, 180, 0)
    line((1.0, 1.45), (1.0, -1.55))
    arc(0.25, -1.55, 0.75, 0, -180)
    line((-0.5, -1.55), (-0.5, 1.15))
    arc(0.0, 1.15, 0.5, 180, 0)
    line((0.5, 1.15), (0.5, -0.75), n=41)
    return pts


def clip_points(size, clip_scale):
    """The clip's centreline tilted by 38 degrees and centred on a square of
    the given size."""
    angle = math.radians(38)
    scale = size * clip_scale
    cx, cy = size * 0.5, size * 0.5
    raw = clip_centreline()
    mid_y = (min(p[1] for p in raw) + max(p[1] for p in raw)) / 2
    pts = []
    for x, y in raw:
        y -= mid_y
        rx = x * math.cos(angle) - y * math.sin(angle)
        ry = x * math.sin(angle) + y * math.cos(angle)
        pts.append((cx + rx * scale, cy + ry * scale))
    return pts


def render_icon_master(size=1024, clip_scale=0.158, wire_frac=0.052):
    """High-resolution RGBA master: green rounded square, white clip. Small
    sizes get a bigger clip and a thicker wire so the loops stay apart."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    margin = size * 0.055
    radius = size * 0.2
    box = (margin, margin, size - margin, size - margin)

    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).rounded_rectangle(box, radius=radius, fill=255)
    rim = vertical_gradient((size, size), GREEN_RIM + (255,), GREEN_RIM + (255,))
    img.paste(rim, (0, 0), mask)
    inner = Image.new("L", (size, size), 0)
    inset = size * 0.022
    ImageDraw.Draw(inner).rounded_rectangle(
        (box[0] + inset, box[1] + inset, box[2] - inset, box[3] - inset), radius=radius - inset, fill=255)
    fill = vertical_gradient((size, size), GREEN_TOP + (255,), GREEN_BOTTOM + (255,))
    img.paste(fill, (0, 0), inner)
    # Soft sheen over the upper half.
    sheen = Image.new("L", (size, size), 0)
    ImageDraw.Draw(sheen).ellipse((-size * 0.3, -size * 0.75, size * 1.3, size * 0.48), fill=34)
    sheen = Image.composite(sheen, Image.new("L", (size, size), 0), inner)
    img.alpha_composite(Image.merge("RGBA", [Image.new("L", (size, size), 255)] * 3 + [sheen]))

    # The clip, tilted, with a faint shadow below it.
    wire = max(1, size * wire_frac)
    pts = clip_points(size, clip_scale)

    # Stamping discs every pixel gives a smoother wire than a joined polyline.
    dense = []
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        steps = max(1, int(math.hypot(bx - ax, by - ay)))
        dense += [(lerp(ax, bx, i / steps), lerp(ay, by, i / steps)) for i in range(steps)]
    dense.append(pts[-1])

    def stroke(layer, offset, colour):
        d = ImageDraw.Draw(layer)
        r = wire / 2
        for x, y in dense:
            x += offset[0]
            y += offset[1]
            d.ellipse((x - r, y - r, x + r, y + r), fill=colour)

    shadow = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    stroke(shadow, (size * 0.012, size * 0.02), (8, 70, 30, 120))
    shadow = shadow.filter(ImageFilter.GaussianBlur(size * 0.01))
    img.alpha_composite(Image.composite(shadow, Image.new("RGBA", (size, size), (0, 0, 0, 0)), inner))
    clip = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    stroke(clip, (0, 0), (255, 255, 255, 255))
    img.alpha_composite(clip)
    return img


# 16 px drawn by hand: a straight-down clip reads far better than a shrunken
# tilted one. '.' clear, 'r' rim, 'g' green (shaded by row), 'w' white,
# 'l' half white to round the bends.
ICON16 = [
    "..rrrrrrrrrrrr..",
    ".rggggggggggggr.",
    "rgggggglwwlggggr",
    "rgggggwggggwgggr",
    "rgggggwgglgwgggr",
    "rggglgwggwgwgggr",
    "rgggwgwggwgwgggr",
    "rgggwgwggwgwgggr",
    "rgggwgwggwgwgggr",
    "rgggwgwggwgwgggr",
    "rgggwgwggwgwgggr",
    "rgggwggwwggwgggr",
    "rgggwggggggwgggr",
    "rgggglwwwwlggggr",
    ".rggggggggggggr.",
    "..rrrrrrrrrrrr..",
]


def render_icon16():
    colours = {
        ".": (0, 0, 0, 0),
        "r": GREEN_RIM + (255,),
        "w": (255, 255, 255, 255),
    }
    img = Image.new("RGBA", (16, 16))
    for y, row in enumerate(ICON16):
        assert len(row) == 16
        colours["g"] = mix(GREEN_TOP, GREEN_BOTTOM, y / 15) + (255,)
        colours["l"] = mix(colours["g"], colours["w"], 0.55)
        for x, ch in enumerate(row):
            img.putpixel((x, y), colours[ch])
    return img


def shrink(master, px):
    return master.resize((px, px), Image.LANCZOS)
