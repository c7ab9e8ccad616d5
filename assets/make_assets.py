#!/usr/bin/python3
"""Regenerates every picture in this folder: the banner, the program icon and
the hand pointer. Output is byte-for-byte repeatable: no clocks, fixed seeds.

Run:  /usr/bin/python3 assets/make_assets.py
Needs: apt-get install python3-pil fonts-wqy-microhei
"""

import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep __pycache__ out of the source tree

from artwork.banner import encode_banner, render_banner  # noqa: E402
from artwork.icon import render_icon16, render_icon_master, shrink  # noqa: E402
from artwork.icon_svg import render_icon_svg  # noqa: E402
from artwork.winicon import make_cursor, make_ico  # noqa: E402

HERE = Path(__file__).resolve().parent
ICON_DIR = HERE / "icons"


def main():
    ICON_DIR.mkdir(exist_ok=True)

    quality, jpeg = encode_banner(render_banner())
    (HERE / "banner.jpg").write_bytes(jpeg)

    icons = {
        256: shrink(render_icon_master(1024), 256),
        48: shrink(render_icon_master(768, 0.165, 0.056), 48),
        32: shrink(render_icon_master(512, 0.17, 0.06), 32),
    }
    icons[16] = render_icon16()
    # The further sizes of the desktop's hicolor theme; the Windows icon keeps
    # the four above.
    theme_icons = {
        128: shrink(render_icon_master(1024), 128),
        64: shrink(render_icon_master(768, 0.162, 0.054), 64),
        24: shrink(render_icon_master(384, 0.175, 0.066), 24),
        22: shrink(render_icon_master(352, 0.175, 0.068), 22),
    }
    for px, img in sorted({**icons, **theme_icons}.items()):
        img.save(ICON_DIR / f"tarnel-{px}.png", "PNG", optimize=True)
    (ICON_DIR / "tarnel.ico").write_bytes(make_ico(icons))
    (ICON_DIR / "tarnel.svg").write_text(render_icon_svg(), encoding="utf-8")

    (HERE / "hand.cur").write_bytes(make_cursor())

    for path in sorted([HERE / "banner.jpg", HERE / "hand.cur", *ICON_DIR.iterdir()]):
        print(f"{path.relative_to(HERE)}: {path.stat().st_size} bytes")
    print(f"banner quality {quality}")


if __name__ == "__main__":
    main()
