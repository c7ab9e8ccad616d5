"""The referral banner: layout, browser picture, slogans and JPEG encoding."""

import io
import struct

from PIL import Image, ImageDraw, ImageFilter

from .banner_parts import S, draw_banner_background, draw_mascot, rounded, sc
from .common import CJK_FONT, LATIN, font, vertical_gradient

BANNER_SIZE = (730, 218)
BANNER_TARGET_BYTES = 60_000
BANNER_BYTE_RANGE = (55_000, 65_000)


def draw_browser(img):
    x0, y0, x1, y1 = 494, 16, 718, 204
    shadow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shadow).rounded_rectangle(sc(x0 + 4, y0 + 6, x1 + 4, y1 + 6), radius=8 * S, fill=(70, 0, 0, 120))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(5 * S)))

    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    rounded(d, (x0, y0, x1, y1), 7, (246, 248, 252, 255), outline=(190, 198, 212, 255), width=1)
    # Title bar.
    d.rounded_rectangle(sc(x0, y0, x1, y0 + 22), radius=7 * S, fill=(62, 112, 196, 255))
    d.rectangle(sc(x0, y0 + 12, x1, y0 + 22), fill=(62, 112, 196, 255))
    d.text(sc(x0 + 10, y0 + 11), "网址导航 - 浏览器", font=font(CJK_FONT, 10 * S), anchor="lm", fill=(255, 255, 255, 255))
    for i, c in enumerate(((255, 255, 255, 200),) * 2 + ((255, 120, 110, 255),)):
        bx = x1 - 48 + i * 16
        d.rounded_rectangle(sc(bx, y0 + 6, bx + 11, y0 + 16), radius=2 * S, fill=c)
    # Address bar with a home button lit up.
    ty = y0 + 28
    d.ellipse(sc(x0 + 8, ty, x0 + 22, ty + 14), fill=(210, 218, 232, 255))
    d.ellipse(sc(x0 + 26, ty, x0 + 40, ty + 14), fill=(210, 218, 232, 255))
    d.polygon(sc(x0 + 17, ty + 4, x0 + 13, ty + 7, x0 + 17, ty + 10), fill=(110, 120, 140, 255))
    d.polygon(sc(x0 + 31, ty + 4, x0 + 35, ty + 7, x0 + 31, ty + 10), fill=(110, 120, 140, 255))
    rounded(d, (x0 + 46, ty, x1 - 52, ty + 14), 7, (255, 255, 255, 255), outline=(176, 188, 206, 255), width=1)
    d.text(sc(x0 + 54, ty + 7.5), "http://www.tarnel.example/", font=font(LATIN, int(7.5 * S)), anchor="lm", fill=(90, 100, 120, 255))
    rounded(d, (x1 - 48, ty - 1, x1 - 6, ty + 15), 4, (255, 180, 30, 255))
    d.text(sc(x1 - 27, ty + 7), "设为主页", font=font(CJK_FONT, int(8.5 * S)), anchor="mm", fill=(150, 40, 0, 255))
    # Portal logo and search box.
    sy = ty + 22
    rounded(d, (x0 + 10, sy - 1, x0 + 28, sy + 17), 5, (230, 50, 40, 255))
    d.text(sc(x0 + 19, sy + 8), "导", font=font(CJK_FONT, 12 * S), anchor="mm", fill=(255, 255, 255, 255))
    d.text(sc(x0 + 32, sy + 8), "网址大全", font=font(CJK_FONT, int(9.5 * S)), anchor="lm", fill=(200, 40, 30, 255))
    rounded(d, (x0 + 78, sy, x1 - 60, sy + 16), 3, (255, 255, 255, 255), outline=(230, 60, 50, 255), width=1)
    rounded(d, (x1 - 62, sy, x1 - 30, sy + 16), 3, (230, 50, 40, 255))
    d.text(sc(x1 - 46, sy + 8), "搜索", font=font(CJK_FONT, int(8.5 * S)), anchor="mm", fill=(255, 255, 255, 255))
    # Rows of site links, each with a small coloured mark.
    labels = [("新闻", "视频", "购物", "游戏"),
              ("音乐", "小说", "地图", "邮箱"),
              ("体育", "财经", "旅游", "招聘"),
              ("汽车", "彩票", "天气", "更多")]
    marks = [(230, 60, 50), (60, 140, 230), (250, 160, 30), (70, 170, 90)]
    f = font(CJK_FONT, int(8.5 * S))
    ly = sy + 26
    col_w = (x1 - x0 - 20) / 4
    for r, row in enumerate(labels):
        yy = ly + r * 19
        if r % 2 == 0:
            d.rectangle(sc(x0 + 6, yy - 7, x1 - 6, yy + 9), fill=(236, 241, 250, 255))
        for c, text in enumerate(row):
            xx = x0 + 12 + c * col_w
            d.rounded_rectangle(sc(xx, yy - 3, xx + 8, yy + 5), radius=2 * S, fill=marks[(r + c) % 4] + (255,))
            d.text(sc(xx + 12, yy + 1), text, font=f, anchor="lm", fill=(50, 60, 80, 255))
            d.line(sc(xx + 32, yy + 1, xx + 32 + 5 + 3 * ((r + c) % 3), yy + 1), fill=(200, 206, 218, 255), width=2 * S)
    # Featured tiles along the bottom.
    fy = ly + 4 * 19 - 2
    d.text(sc(x0 + 10, fy + 4), "热门推荐", font=font(CJK_FONT, int(8.5 * S)), anchor="lm", fill=(200, 40, 30, 255))
    d.line(sc(x0 + 50, fy + 4, x1 - 10, fy + 4), fill=(226, 230, 238, 255), width=S)
    tiles = [((255, 150, 60), (240, 90, 40)), ((90, 170, 250), (50, 110, 220)), ((110, 200, 120), (50, 150, 80))]
    tw = (x1 - x0 - 20 - 2 * 6) / 3
    for i, (top, bottom) in enumerate(tiles):
        tx = x0 + 10 + i * (tw + 6)
        box = sc(tx, fy + 11, tx + tw, y1 - 8)
        grad = vertical_gradient((box[2] - box[0], box[3] - box[1]), top + (255,), bottom + (255,))
        tmask = Image.new("L", grad.size, 0)
        ImageDraw.Draw(tmask).rounded_rectangle((0, 0, grad.width - 1, grad.height - 1), radius=3 * S, fill=255)
        layer.paste(grad, box[:2], tmask)
        d.ellipse(sc(tx + 6, fy + 16, tx + 18, fy + 28), fill=(255, 255, 255, 200))
        d.rounded_rectangle(sc(tx + 22, fy + 17, tx + tw - 6, fy + 21), radius=S, fill=(255, 255, 255, 220))
        d.rounded_rectangle(sc(tx + 22, fy + 24, tx + tw - 16, fy + 27), radius=S, fill=(255, 255, 255, 150))
    img.alpha_composite(layer)
    draw_pointer_hand(img, x1 - 22, ty + 10)


def draw_pointer_hand(img, x, y):
    """Small white hand clicking the home-page button."""
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    pts = [(0, 0), (3, 0), (3, 7), (5, 6), (7, 7), (9, 7), (11, 8), (11, 14), (9, 18), (2, 18), (-3, 12), (-4, 9),
           (-2, 9), (0, 11)]
    def place(k, dx=0.0, dy=0.0):
        return [((x + px * k + dx) * S, (y + py * k + dy) * S) for px, py in pts]
    d.polygon(place(1.15, 0.8, 1.2), fill=(60, 0, 0, 110))
    d.polygon(place(1.15), fill=(255, 255, 255, 255), outline=(30, 30, 40, 255), width=S)
    img.alpha_composite(layer)


def draw_slogans(img):
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    cx = 344
    big = font(CJK_FONT, 34 * S)
    # Drop shadow, then gold text with a dark red rim.
    d.text(((cx + 2) * S, 66 * S), "设为主页 轻松赚钱", font=big, anchor="mm", fill=(100, 0, 0, 140),
           stroke_width=4 * S, stroke_fill=(100, 0, 0, 140))
    img.alpha_composite(layer.filter(ImageFilter.GaussianBlur(2 * S)))
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.text((cx * S, 63 * S), "设为主页 轻松赚钱", font=big, anchor="mm", fill=(255, 255, 255, 255),
           stroke_width=3 * S, stroke_fill=(150, 12, 8, 255))
    img.alpha_composite(layer)
    # Gold gradient fill, clipped to the glyphs.
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).text((cx * S, 63 * S), "设为主页 轻松赚钱", font=big, anchor="mm", fill=255,
                              stroke_width=int(0.6 * S), stroke_fill=255)
    box = mask.getbbox()
    gold = vertical_gradient((img.size[0], box[3] - box[1]), (255, 252, 214, 255), (255, 178, 14, 255))
    full = Image.new("RGBA", img.size, (0, 0, 0, 0))
    full.paste(gold, (0, box[1]))
    full.putalpha(mask)
    img.alpha_composite(full)

    # Second slogan on a gold ribbon.
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    rounded(d, (cx - 132, 98, cx + 136, 132), 17, (120, 0, 0, 90))
    rounded(d, (cx - 134, 95, cx + 134, 129), 17, (255, 206, 60, 255))
    rounded(d, (cx - 131, 98, cx + 131, 126), 14, (196, 22, 18, 255))
    d.text((cx * S, 112 * S), "推广有奖 天天领取", font=font(CJK_FONT, 21 * S), anchor="mm",
           fill=(255, 244, 214, 255), stroke_width=int(0.5 * S), stroke_fill=(255, 244, 214, 255))
    # Small print and a call-to-action button.
    small = font(CJK_FONT, 12 * S)
    d.text((cx * S, 150 * S), "把导航设为浏览器首页，每天上网就有收益", font=small, anchor="mm",
           fill=(255, 226, 210, 255))
    rounded(d, (cx - 61, 166, cx + 65, 196), 15, (130, 30, 0, 120))
    rounded(d, (cx - 63, 163, cx + 63, 193), 15, (255, 196, 40, 255))
    rounded(d, (cx - 61, 165, cx + 61, 178), 10, (255, 228, 120, 255))
    d.text(((cx - 1) * S, 178.5 * S), "立即参与 ›", font=font(CJK_FONT, 15 * S), anchor="mm",
           fill=(150, 30, 0, 255), stroke_width=int(0.4 * S), stroke_fill=(150, 30, 0, 255))
    img.alpha_composite(layer)


def render_banner():
    w, h = BANNER_SIZE
    img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 255))
    draw_banner_background(img)
    draw_slogans(img)
    draw_browser(img)
    draw_mascot(img)
    # Thin gold frame line at top and bottom.
    d = ImageDraw.Draw(img)
    d.rectangle(sc(0, 0, 730, 2), fill=(255, 200, 60, 255))
    d.rectangle(sc(0, 215.5, 730, 218), fill=(255, 200, 60, 255))
    return img.resize(BANNER_SIZE, Image.LANCZOS).convert("RGB")


def encode_banner(rgb):
    """Pick the quality whose output lands nearest the wanted size."""
    best = None
    for q in range(60, 101):
        buf = io.BytesIO()
        rgb.save(buf, "JPEG", quality=q, subsampling=0, dpi=(72, 72),
                 optimize=False, progressive=False)
        data = buf.getvalue()
        if best is None or abs(len(data) - BANNER_TARGET_BYTES) < abs(len(best[1]) - BANNER_TARGET_BYTES):
            best = (q, data)
    q, data = best
    if not BANNER_BYTE_RANGE[0] <= len(data) <= BANNER_BYTE_RANGE[1]:
        raise SystemExit(f"banner.jpg is {len(data)} bytes at quality {q}; outside the wanted range")
    check_jpeg_header(data)
    return q, data


def check_jpeg_header(data):
    assert data[:2] == b"\xff\xd8", "no SOI"
    pos = 2
    seen_app0 = seen_sof0 = False
    while pos < len(data):
        assert data[pos] == 0xFF, "lost marker sync"
        marker = data[pos + 1]
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        body = data[pos + 4:pos + 2 + length]
        if marker == 0xE0:
            ident, major, minor, units, xd, yd = struct.unpack(">5sBBBHH", body[:12])
            assert ident == b"JFIF\0" and (major, minor) == (1, 1), "APP0 is not JFIF 1.01"
            assert (units, xd, yd) == (1, 72, 72), "density is not 72 dpi"
            seen_app0 = True
        elif marker in (0xC1, 0xC2, 0xC3):
            raise AssertionError("not a baseline JPEG")
        elif marker == 0xC0:
            precision, height, width, comps = struct.unpack(">BHHB", body[:6])
            assert (precision, width, height, comps) == (8, 730, 218, 3)
            for i in range(3):
                ident, sampling, _table = body[6 + 3 * i:9 + 3 * i]
                assert ident == i + 1 and sampling == 0x11, "chroma is subsampled"
            seen_sof0 = True
        elif marker == 0xDA:
            break
        pos += 2 + length
    assert seen_app0 and seen_sof0
