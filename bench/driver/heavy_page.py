"""The heavy stand-in: a site-information page as real query pages are, served
by the stand-in service (standin.py) on every query host.

/heavy?step=N&url=D is one page: about 3 MB of images, 40 scripts of about
50 KB that each run a little, two web fonts, a muted autoplay video and 10 ad
frames on ad1..ad10.tarnel.test, each with images and a script of its own.
An inline script writes the domain and a link to it, as many such pages do.
Every resource's address carries the page's step (`p=N`), so that nothing of
one page is in the cache for the next, as on pages of different sites, and the
bytes sent can be told by page.

/seo/heavy.asp?url=D&pages=N&walk=MS is the peer's walk over the same pages:
one frame, sent to the next page every `walk` ms.

To tell what the cost is made of, `ads=N` and `scripts=N` (on the page, or on
the walk, which passes them on) make a page with fewer ad frames or scripts,
and `cache=0` one whose resources are sent with "no-store".

The artefacts are made here at first use and kept under the temporary
directory: the images with zlib, the video with Debian's ffmpeg (left out,
and said so, where it is missing), the font bytes from fonts-dejavu-core.
"""

import json
import os
import random
import shutil
import struct
import subprocess
import tempfile
import threading
import zlib

VERSION = 1
IMAGES = 12  # about 250 KB each
AD_FRAMES = 10
AD_IMAGES = 2  # about 100 KB each, in every ad frame
SCRIPTS = 40
SCRIPT_BYTES = 50_000
FONTS = {"serif": "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
         "mono": "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}

TYPES = {".png": "image/png", ".js": "text/javascript", ".ttf": "font/ttf", ".webm": "video/webm"}


def _png(width, height, seed, noise):
    """A gradient with `noise` random steps in each channel: it compresses
    about as badly as a photograph does."""
    rng = random.Random(seed)
    mask = bytes(i % noise for i in range(256))
    rows = []
    for y in range(height):
        shift = (y + seed * 37) % 256
        table = bytes((mask[i] + shift) % 256 for i in range(256))
        rows.append(b"\0" + rng.randbytes(width * 3).translate(table))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def _script(index):
    """About 50 KB of plain functions, a few of which run: parsed and compiled
    like a library, cheap to execute."""
    parts = [f"(function () {{\n'use strict';\nconst table{index} = [];\n"]
    size, n = len(parts[0]), 0
    while size < SCRIPT_BYTES - 400:
        body = (f"function f{index}_{n}(a, b) {{\n"
                f"  const label = 'widget-{index}-{n}-' + (a % 97) + ':' + (b % 89);\n"
                f"  let s = a * {n % 13 + 3} + b;\n"
                f"  for (let i = 0; i < {n % 5 + 1}; ++i) s = (s * 31 + label.length) % 1000003;\n"
                f"  return s;\n}}\ntable{index}.push(f{index}_{n});\n")
        parts.append(body)
        size += len(body)
        n += 1
    parts.append(f"let sum = 0;\nfor (let i = 0; i < table{index}.length; i += 7) "
                 f"sum = table{index}[i](sum, i);\n"
                 f"window.heavyScripts = (window.heavyScripts || 0) + 1;\n"
                 f"window.heavySum = ((window.heavySum || 0) + sum) % 1000003;\n}})();\n")
    return "".join(parts).encode()


def _video(path):
    if not shutil.which("ffmpeg"):
        return False
    made = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                           "-i", "testsrc=size=426x240:rate=24", "-t", "6", "-c:v", "libvpx",
                           "-b:v", "500k", "-deadline", "realtime", "-cpu-used", "8", "-an", path],
                          capture_output=True, timeout=120, check=False)
    return made.returncode == 0 and os.path.getsize(path) > 0


class Artefacts:
    """The resources by name, made once and kept under the temporary directory."""

    def __init__(self):
        self._files = None
        self._lock = threading.Lock()
        self.folder = os.path.join(tempfile.gettempdir(), f"tarnel-bench-heavy-{VERSION}")

    def files(self):
        with self._lock:
            if self._files is None:
                self._files = self._load()
            return self._files

    def _load(self):
        os.makedirs(self.folder, exist_ok=True)
        makers = {f"img{i}.png": (lambda i=i: _png(480, 300, i, 16)) for i in range(IMAGES)}
        makers.update({f"ad{i}.png": (lambda i=i: _png(300, 125, 100 + i, 96))
                       for i in range(AD_IMAGES)})
        makers.update({f"lib{i}.js": (lambda i=i: _script(i)) for i in range(SCRIPTS)})
        files = {}
        for name, make in makers.items():
            path = os.path.join(self.folder, name)
            if not os.path.exists(path):
                with open(path + ".part", "wb") as f:
                    f.write(make())
                os.replace(path + ".part", path)
            with open(path, "rb") as f:
                files[name] = f.read()
        for name, source in FONTS.items():
            with open(source, "rb") as f:
                files[f"font-{name}.ttf"] = f.read()
        video = os.path.join(self.folder, "clip.webm")
        if os.path.exists(video) or _video(video + ".part.webm"):
            if not os.path.exists(video):
                os.replace(video + ".part.webm", video)
            with open(video, "rb") as f:
                files["clip.webm"] = f.read()
        return files

    def describe(self):
        files = self.files()
        kinds = {}
        for name, body in files.items():
            kind = os.path.splitext(name)[1]
            kinds[kind] = kinds.get(kind, 0) + len(body)
        per_page = (sum(len(files[f"img{i}.png"]) for i in range(IMAGES))
                    + sum(len(files[f"lib{i}.js"]) for i in range(SCRIPTS))
                    + sum(len(files[f"font-{n}.ttf"]) for n in FONTS)
                    + len(files.get("clip.webm", b""))
                    + AD_FRAMES * (sum(len(files[f"ad{i}.png"]) for i in range(AD_IMAGES))
                                   + len(files["lib0.js"])))
        return {"video": "clip.webm" in files, "resource_bytes_per_page": per_page,
                "image_bytes": sum(len(files[f"img{i}.png"]) for i in range(IMAGES)),
                "script_bytes": sum(len(files[f"lib{i}.js"]) for i in range(SCRIPTS)),
                "font_bytes": sum(len(files[f"font-{n}.ttf"]) for n in FONTS),
                "video_bytes": len(files.get("clip.webm", b""))}


PAGE = """<!doctype html><meta charset="utf-8"><title>站点信息 {step} - {url}</title>
<style>
@font-face {{ font-family: HeavySerif; src: url(/heavy/font-serif.ttf?p={p_css}); }}
@font-face {{ font-family: HeavyMono; src: url(/heavy/font-mono.ttf?p={p_css}); }}
body {{ font: 13px HeavySerif, serif; margin: 8px; }}
td, code {{ font-family: HeavyMono, monospace; }}
td {{ border: 1px solid #ccc; padding: 2px 6px; }}
.gallery img {{ margin: 2px; }}
.ads iframe {{ border: 0; margin: 2px; }}
</style>
<h2>站点信息（第 {step} 页）：<span id="site"></span></h2>
<p id="link-line">网站首页：</p>
<script>
  const domain = {url_js};
  document.getElementById('site').textContent = domain;
  const link = document.createElement('a');
  link.href = 'http://' + domain + '/';
  link.textContent = domain;
  document.getElementById('link-line').append(link);
</script>
<video autoplay muted playsinline width="426" height="240" src="/heavy/clip.webm?p={p}"></video>
<div class="gallery">{images}</div>
<table>{rows}</table>
<div class="ads">{ads}</div>
{scripts}"""

AD = """<!doctype html><meta charset="utf-8"><title>ad {n}</title>
<body style="margin:0;font:12px sans-serif">
<a href="http://ad{n}.tarnel.test/click?p={p}">{images}</a>
<script src="/heavy/lib{script}.js?p={p}&amp;ad={n}"></script>"""

BATCH = """<!doctype html><meta charset="utf-8"><title>批量查询 {url}</title>
<style>iframe{{width:760px;height:560px;border:1px solid #999}}</style>
<h1>批量查询</h1><p>网址：{url} <span id="step">0</span>/{pages}</p>
<iframe id="query"></iframe>
<script>
  const hosts = {hosts}, walk = {walk}, pages = {pages};
  let step = 0;
  const next = () => {{
    if (++step > pages) return;
    document.getElementById('step').textContent = step;
    document.getElementById('query').src = 'http://' + hosts[step % hosts.length]
        + '.tarnel.test/heavy?step=' + step + {variant_js} + '&url=' + encodeURIComponent({url_js});
    setTimeout(next, walk);
  }};
  next();
</script>"""


def page(step, url, ad_frames=AD_FRAMES, script_count=SCRIPTS, no_store=False):
    p = f"{step}&amp;cache=0" if no_store else step
    images = "".join(f'<img src="/heavy/img{i}.png?p={p}" width="480" height="300" alt="">'
                     for i in range(IMAGES))
    ads = "".join(f'<iframe src="http://ad{n}.tarnel.test/heavy-ad?p={p}&amp;n={n}" '
                  f'width="300" height="250"></iframe>' for n in range(1, ad_frames + 1))
    scripts = "\n".join(f'<script src="/heavy/lib{i}.js?p={p}"></script>'
                        for i in range(script_count))
    rows = "".join(f"<tr><td>{i}</td><td>site{(step * 31 + i) % 997}.example</td>"
                   f"<td>{(step * 7919 + i * 104729) % 1000000}</td></tr>" for i in range(1, 61))
    return PAGE.format(step=step, p=p, p_css=str(p).replace("&amp;", "&"), url=_html(url), url_js=json.dumps(url), images=images, ads=ads,
                       scripts=scripts, rows=rows)


def ad(step, n, no_store=False):
    p = f"{step}&amp;cache=0" if no_store else step
    images = "".join(f'<img src="/heavy/ad{i}.png?p={p}&amp;ad={n}" width="300" height="125" alt="">'
                     for i in range(AD_IMAGES))
    return AD.format(n=n, p=p, images=images, script=n % SCRIPTS)


def batch(url, pages, walk, hosts, variant=""):
    return BATCH.format(url=_html(url), url_js=json.dumps(url), pages=pages, walk=walk,
                        hosts=json.dumps(hosts), variant_js=json.dumps(variant))


def _html(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def step_of(path, params):
    """The heavy page a request belongs to, or None for any other request."""
    if path == "/heavy":
        key = "step"
    elif path == "/heavy-ad" or path.startswith("/heavy/"):
        key = "p"
    else:
        return None
    try:
        return int(params.get(key, [""])[0])
    except ValueError:
        return None


def answer(artefacts, host, path, params, hosts):
    """(content type, body, cache control) for a request of the heavy stand-in, or None."""
    first = lambda key, default="": params.get(key, [default])[0]
    count = lambda key, default: max(0, min(int(first(key, str(default))), default))
    no_store = first("cache") == "0"
    if host.startswith("batch.") and path == "/seo/heavy.asp":
        variant = "".join(f"&{key}={int(first(key))}" for key in ("ads", "scripts", "cache")
                          if key in params)
        body = batch(first("url"), int(first("pages", "10")), int(first("walk", "1000")), hosts,
                     variant)
        return "text/html; charset=utf-8", body.encode(), "private"
    if path == "/heavy":
        body = page(step_of(path, params) or 0, first("url"), count("ads", AD_FRAMES),
                    count("scripts", SCRIPTS), no_store)
        return "text/html; charset=utf-8", body.encode(), "private"
    if path == "/heavy-ad":
        body = ad(step_of(path, params) or 0, int(first("n", "1")), no_store)
        return "text/html; charset=utf-8", body.encode(), "private"
    if path.startswith("/heavy/"):
        name = path[len("/heavy/"):]
        body = artefacts.files().get(name)
        if body is None:
            return None
        return TYPES[os.path.splitext(name)[1]], body, "no-store" if no_store else "max-age=3600"
    return None
