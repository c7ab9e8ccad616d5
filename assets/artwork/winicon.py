"""Hand-packed Windows .ico and .cur files (PIL cannot write the low depths)."""

import struct

from PIL import Image

def row_stride(width, bpp):
    return ((width * bpp + 31) // 32) * 4


def pack_rows(rows_of_indices, width, bpp):
    """Packs palette indices (or mask bits) into bottom-up, 4-byte padded rows."""
    stride = row_stride(width, bpp)
    out = bytearray()
    for row in reversed(rows_of_indices):
        bits = bytearray(stride)
        for x, v in enumerate(row):
            bitpos = x * bpp
            shift = 8 - bpp - (bitpos % 8)
            bits[bitpos // 8] |= (v & ((1 << bpp) - 1)) << shift
        out += bits
    return bytes(out)


def bitmap_info_header(width, height, bpp, image_bytes, colours_used):
    # Height is doubled: the colour bitmap and the AND mask are stacked.
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bpp, 0, image_bytes, 0, 0, colours_used, 0)


def and_mask_rows(img):
    alpha = img.getchannel("A")
    return [[1 if alpha.getpixel((x, y)) < 128 else 0 for x in range(img.width)] for y in range(img.height)]


def dib_32(img):
    w, h = img.size
    xor = bytearray()
    for y in reversed(range(h)):
        for x in range(w):
            r, g, b, a = img.getpixel((x, y))
            xor += bytes((b, g, r, a))
    mask = pack_rows(and_mask_rows(img), w, 1)
    return bitmap_info_header(w, h, 32, len(xor) + len(mask), 0) + bytes(xor) + mask


def dib_palettised(img, bpp, palette, indices):
    """palette: list of RGB; indices: rows of palette indices."""
    w, h = img.size
    assert len(palette) <= 1 << bpp
    palette = list(palette) + [(0, 0, 0)] * ((1 << bpp) - len(palette))
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    xor = pack_rows(indices, w, bpp)
    mask = pack_rows(and_mask_rows(img), w, 1)
    return bitmap_info_header(w, h, bpp, len(xor) + len(mask), 0) + pal + xor + mask


def quantised(img, colours):
    """Palette and index rows for a low-depth entry. Index 0 is black and sits
    under every clear pixel, so AND=1 over XOR=0 stays see-through."""
    w, h = img.size
    rgba = list(img.getdata())
    visible = [(r, g, b) for r, g, b, a in rgba if a >= 128]
    strip = Image.new("RGB", (len(visible), 1))
    strip.putdata(visible)
    q = strip.quantize(colors=colours - 1, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    flat = q.getpalette()[: 3 * (colours - 1)]
    palette = [(0, 0, 0)] + [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]
    picked = iter(q.getdata())
    flat_indices = [next(picked) + 1 if a >= 128 else 0 for _r, _g, _b, a in rgba]
    return palette, [flat_indices[y * w:(y + 1) * w] for y in range(h)]


def dib_mono_icon(img):
    """1 bpp: the square in black, the clip in white, corners clear."""
    w, h = img.size
    indices = []
    for y in range(h):
        row = []
        for x in range(w):
            r, g, b, a = img.getpixel((x, y))
            # Red is low everywhere on the green, so it tracks the clip's coverage.
            white = a >= 128 and r >= 150
            row.append(1 if white else 0)
        indices.append(row)
    return dib_palettised(img, 1, [(0, 0, 0), (255, 255, 255)], indices)


def write_icon_dir(kind, entries):
    """entries: (width, height, colour_count, field1, field2, dib). For icons
    field1/field2 are planes/bit count; for cursors the hot spot."""
    header = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    table = b""
    blobs = b""
    for w, h, count, f1, f2, dib in entries:
        table += struct.pack("<BBBBHHII", w % 256, h % 256, count, 0, f1, f2, len(dib), offset)
        offset += len(dib)
        blobs += dib
    return header + table + blobs


def make_ico(icons):
    """icons: RGBA images keyed by size. Entry order: 48/32/16 at 32 bpp,
    48/32/16 at 8 bpp, 48 at 4 bpp, 32 at 1 bpp."""
    entries = []
    for px in (48, 32, 16):
        entries.append((px, px, 0, 1, 32, dib_32(icons[px])))
    for px in (48, 32, 16):
        pal, idx = quantised(icons[px], 256)
        entries.append((px, px, 0, 1, 8, dib_palettised(icons[px], 8, pal, idx)))
    pal, idx = quantised(icons[48], 16)
    entries.append((48, 48, 16, 1, 4, dib_palettised(icons[48], 4, pal, idx)))
    entries.append((32, 32, 2, 1, 1, dib_mono_icon(icons[32])))
    return write_icon_dir(1, entries)


# Pointing hand, 32 x 32. '.' clear, '#' black, 'o' white. Fingertip at (6, 1).
HAND = [
    "................................",
    ".....###........................",
    "....#ooo#.......................",
    "....#ooo#.......................",
    "....#ooo#.......................",
    "....#ooo#.......................",
    "....#ooo#.......................",
    "....#ooo####....................",
    "....#ooo#ooo####................",
    "....#ooo#ooo#ooo###.............",
    "....#ooo#ooo#ooo#oo#............",
    "....#ooo#ooo#ooo#oo#............",
    ".##.#ooo#ooo#ooo#oo#............",
    "#oo##oooooooooooooo#............",
    "#ooo#oooooooooooooo#............",
    ".#ooo#ooooooooooooo#............",
    ".#ooooooooooooooooo#............",
    "..#oooooooooooooooo#............",
    "..#ooooooooooooooo#.............",
    "...#oooooooooooooo#.............",
    "....#oooooooooooo#..............",
    ".....#ooooooooooo#..............",
    ".....#ooooooooooo#..............",
    ".....#############..............",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]
HAND_HOTSPOT = (6, 1)


def make_cursor():
    assert len(HAND) == 32 and all(len(r) == 32 for r in HAND)
    xor_rows = [[1 if ch == "o" else 0 for ch in row] for row in HAND]
    and_rows = [[1 if ch == "." else 0 for ch in row] for row in HAND]
    xor = pack_rows(xor_rows, 32, 1)
    mask = pack_rows(and_rows, 32, 1)
    pal = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    dib = bitmap_info_header(32, 32, 1, len(xor) + len(mask), 0) + pal + xor + mask
    return write_icon_dir(2, [(32, 32, 2, HAND_HOTSPOT[0], HAND_HOTSPOT[1], dib)])
