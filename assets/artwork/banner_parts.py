"""Background, coin and mascot of the banner."""

import math
import random

from PIL import Image, ImageDraw

from .common import LATIN_BOLD, font, radial_glow, vertical_gradient

S = 3  # banner is drawn at three times its size and shrunk for smooth edges


def sc(*values):
    return [int(round(v * S)) for v in values]


def draw_banner_background(img):
    w, h = img.size
    img.alpha_composite(vertical_gradient(img.size, (232, 36, 30, 255), (168, 10, 16, 255)))

    # Sun-burst rays behind the mascot.
    rays = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(rays)
    cx, cy = sc(92, 112)
    for i in range(18):
        a0 = math.radians(i * 20)
        a1 = math.radians(i * 20 + 9)
        far = 900 * S
        d.polygon([(cx, cy),
                   (cx + far * math.cos(a0), cy + far * math.sin(a0)),
                   (cx + far * math.cos(a1), cy + far * math.sin(a1))],
                  fill=(255, 200, 120, 26))
    img.alpha_composite(rays)
    img.alpha_composite(radial_glow(img.size, (cx, cy), 130 * S, (255, 214, 120), 0.55))

    # Large soft circles for depth.
    shapes = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(shapes)
    d.ellipse(sc(520, -160, 860, 180), fill=(255, 255, 255, 18))
    d.ellipse(sc(610, 120, 800, 310), fill=(120, 0, 0, 40))
    d.ellipse(sc(-80, 150, 120, 350), fill=(120, 0, 0, 45))
    d.ellipse(sc(300, -90, 420, 30), fill=(255, 255, 255, 14))
    # Diagonal light stripes across the middle.
    for k, x in enumerate((210, 250, 420)):
        d.polygon(sc(x, 0, x + 24 + 10 * k, 0, x - 50 + 10 * k, 218, x - 74, 218), fill=(255, 255, 255, 12))
    img.alpha_composite(shapes)

    # Scattered sparkles and confetti; fixed seed keeps the file stable.
    rng = random.Random(20240607)
    sparkle = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(sparkle)
    for _ in range(46):
        x = rng.uniform(0, 730)
        y = rng.uniform(0, 218)
        if 475 < x < 722 and 10 < y < 208:
            continue  # keep the browser picture clean
        r = rng.uniform(0.8, 2.4)
        a = rng.randint(60, 170)
        colour = rng.choice([(255, 236, 160), (255, 255, 255), (255, 200, 90)])
        d.ellipse(sc(x - r, y - r, x + r, y + r), fill=colour + (a,))
    for x, y, r in ((182, 28, 7), (455, 30, 6), (160, 188, 5), (462, 190, 7), (24, 30, 5)):
        star(d, x, y, r, (255, 234, 150, 230))
    img.alpha_composite(sparkle)


def star(d, x, y, r, fill):
    """Four-pointed twinkle."""
    pts = []
    for i in range(8):
        ang = math.radians(i * 45 - 90)
        rad = r if i % 2 == 0 else r * 0.28
        pts.append((x + rad * math.cos(ang), y + rad * math.sin(ang)))
    d.polygon([tuple(v * S for v in p) for p in pts], fill=fill)


def draw_coin(img, cx, cy, r):
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.ellipse(sc(cx - r + 2, cy - r + 3, cx + r + 2, cy + r + 3), fill=(110, 20, 0, 110))
    d.ellipse(sc(cx - r, cy - r, cx + r, cy + r), fill=(196, 120, 10, 255))
    d.ellipse(sc(cx - r + 2, cy - r + 1, cx + r - 2, cy + r - 3), fill=(255, 196, 40, 255))
    ri = r * 0.74
    d.ellipse(sc(cx - ri, cy - ri, cx + ri, cy + ri), fill=(232, 158, 16, 255))
    d.ellipse(sc(cx - ri + 1.5, cy - ri + 1.5, cx + ri, cy + ri), fill=(255, 206, 54, 255))
    f = font(LATIN_BOLD, int(r * 1.15 * S))
    d.text((cx * S, (cy + 0.5) * S), "¥", font=f, anchor="mm", fill=(214, 128, 6, 255))
    d.text(((cx - 0.8) * S, (cy - 0.5) * S), "¥", font=f, anchor="mm", fill=(255, 246, 200, 255))
    # Shine.
    d.chord(sc(cx - r + 4, cy - r + 3, cx + r - 4, cy + r - 3), 200, 250, fill=(255, 255, 235, 170))
    img.alpha_composite(layer)


def draw_mascot(img):
    """A round smiling helper with a gold coin held up in one hand."""
    def at(*v):  # mascot coordinates are relative to its body's left edge
        return sc(*[c + (22 if i % 2 == 0 else 0) for i, c in enumerate(v)])

    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    outline = (122, 34, 8, 255)
    body = (255, 250, 240, 255)
    shade = (255, 222, 196, 255)
    orange = (255, 174, 40, 255)
    # Shadow on the ground.
    d.ellipse(at(10, 194, 116, 210), fill=(90, 0, 0, 90))
    # Feet.
    for fx in (32, 74):
        d.ellipse(at(fx - 2, 182, fx + 24, 200), fill=outline)
        d.ellipse(at(fx, 184, fx + 22, 198), fill=orange)
    # Raised arm behind the body, reaching up to the coin.
    d.line(at(112, 128, 134, 90), fill=outline, width=17 * S)
    d.line(at(112, 128, 134, 90), fill=body, width=11 * S)
    # Body: one big round shape with an outline and a shaded belly.
    d.ellipse(at(0, 52, 126, 192), fill=outline)
    d.ellipse(at(3, 55, 123, 189), fill=body)
    d.chord(at(3, 55, 123, 189), 20, 160, fill=shade)
    d.ellipse(at(10, 60, 116, 176), fill=body)
    # Hair tuft.
    d.pieslice(at(48, 34, 78, 70), 200, 340, fill=outline)
    d.pieslice(at(51, 37, 75, 67), 200, 340, fill=orange)
    # Eyes with highlights.
    for ex in (40, 78):
        d.ellipse(at(ex - 7, 98, ex + 7, 116), fill=(40, 20, 20, 255))
        d.ellipse(at(ex - 3, 101, ex + 2, 107), fill=(255, 255, 255, 255))
    # Cheeks.
    for ex in (26, 92):
        d.ellipse(at(ex - 8, 119, ex + 8, 128), fill=(255, 140, 140, 190))
    # Open smile.
    d.pieslice(at(48, 112, 70, 134), 0, 180, fill=outline)
    d.pieslice(at(51, 115, 67, 131), 0, 180, fill=(230, 70, 60, 255))
    d.rectangle(at(48, 112, 70, 123), fill=body)
    d.arc(at(48, 110, 70, 132), 10, 170, fill=outline, width=int(2.5 * S))
    # Other hand resting at the side.
    d.ellipse(at(-10, 128, 14, 152), fill=outline)
    d.ellipse(at(-7, 131, 11, 149), fill=body)
    img.alpha_composite(layer)
    draw_coin(img, 22 + 134, 62, 25)
    # The hand goes over the coin's rim so it reads as held.
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.ellipse(at(123, 76, 145, 98), fill=outline)
    d.ellipse(at(126, 79, 142, 95), fill=body)
    d.arc(at(129, 80, 141, 90), 200, 320, fill=outline, width=int(1.5 * S))
    img.alpha_composite(layer)


def rounded(d, box, r, fill, outline=None, width=0):
    d.rounded_rectangle(sc(*box), radius=r * S, fill=fill, outline=outline, width=width * S)
