"""The program icon as SVG for the hicolor theme's scalable folder: the same
green rounded square, sheen, shadow and tilted white clip as the bitmaps."""

from .icon import GREEN_BOTTOM, GREEN_RIM, GREEN_TOP, clip_points

SIZE = 256


def _hex(colour):
    return "#%02x%02x%02x" % colour


def _num(value):
    return f"{value:.2f}".rstrip("0").rstrip(".")


def render_icon_svg():
    size = SIZE
    margin = size * 0.055
    radius = size * 0.2
    inset = size * 0.022
    outer = (margin, margin, size - 2 * margin, size - 2 * margin)
    inner = (margin + inset, margin + inset, size - 2 * (margin + inset), size - 2 * (margin + inset))
    # Every fourth point is plenty for a smooth wire at any size.
    pts = clip_points(size, 0.158)
    pts = pts[::4] + [pts[-1]]
    path = "M" + " L".join(f"{_num(x)} {_num(y)}" for x, y in pts)
    wire = size * 0.052

    def rect(box, r, fill, extra=""):
        x, y, w, h = (_num(v) for v in box)
        return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{_num(r)}" fill="{fill}"{extra}/>'

    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">',
        "  <defs>",
        '    <linearGradient id="fill" x1="0" y1="0" x2="0" y2="1">',
        f'      <stop offset="0" stop-color="{_hex(GREEN_TOP)}"/>',
        f'      <stop offset="1" stop-color="{_hex(GREEN_BOTTOM)}"/>',
        "    </linearGradient>",
        f'    <clipPath id="inner">{rect(inner, radius - inset, "#fff")}</clipPath>',
        '    <filter id="blur" x="-10%" y="-10%" width="120%" height="120%">',
        f'      <feGaussianBlur stdDeviation="{_num(size * 0.01)}"/>',
        "    </filter>",
        "  </defs>",
        "  " + rect(outer, radius, _hex(GREEN_RIM)),
        "  " + rect(inner, radius - inset, "url(#fill)"),
        '  <g clip-path="url(#inner)">',
        f'    <ellipse cx="{_num(size * 0.5)}" cy="{_num(size * -0.135)}" rx="{_num(size * 0.8)}" '
        f'ry="{_num(size * 0.615)}" fill="#fff" fill-opacity="0.133"/>',
        f'    <path d="{path}" fill="none" stroke="#08461e" stroke-opacity="0.47" '
        f'stroke-width="{_num(wire)}" stroke-linecap="round" stroke-linejoin="round" '
        f'transform="translate({_num(size * 0.012)} {_num(size * 0.02)})" filter="url(#blur)"/>',
        "  </g>",
        f'  <path d="{path}" fill="none" stroke="#fff" stroke-width="{_num(wire)}" '
        'stroke-linecap="round" stroke-linejoin="round"/>',
        "</svg>",
        "",
    ]
    return "\n".join(lines)
