"""Query pages of sites of their own, for the isolation and spin items: each
on a loopback address of its own (127.0.0.2 …), which Chromium counts as a
site apart, where every *.tarnel.test name is one site. The stand-in
(standin.py) listens on these addresses too and answers the same paths.

/spin?step=N&url=D is a query page whose script never returns.

/still?step=N&url=D is a query page that does nothing: a few lines of text,
no script, no image, no style; the wait item's page.

/seo/sites.asp?url=D&walk=MS&pages=N&sites=A:P,B:Q&spin=K&spin_site=C:R&path=P,
on the batch host (path: the pages' path, "query" unless given), is the peer's walk over the same pages as the program's list
(`addresses`): a fresh frame every `walk` ms, the one before removed when the
next is added, as the program's walk removes a frame of another site.
"""

import json
import urllib.parse

FIRST_SITE = 2  # 127.0.0.1 is the stand-in's and the built-in service's own

SPIN = """<!doctype html><meta charset="utf-8"><title>查询 {step} - {url}</title>
<h2>{url} 的查询结果（第 {step} 页）</h2>
<script>while (true) {{}}</script>"""

STILL = """<!doctype html><meta charset="utf-8"><title>查询 {step} - {url}</title>
<h2>{url} 的查询结果（第 {step} 页）</h2><p>没有找到相关记录。</p>"""

WALK = """<!doctype html><meta charset="utf-8"><title>批量查询 {url}</title>
<style>body{{font:12px sans-serif}} iframe{{width:760px;height:560px;border:1px solid #999}}</style>
<h1>批量查询</h1><p>网址：{url} <span id="step">0</span></p>
<div id="box"></div>
<script>
  const pages = {pages_js}, walk = {walk};
  const box = document.getElementById('box');
  const start = performance.now();
  let step = 0;
  const next = () => {{
    for (const old of box.querySelectorAll('iframe')) old.remove();
    const frame = document.createElement('iframe');
    frame.src = pages[step];
    box.append(frame);
    document.getElementById('step').textContent = ++step + '/' + pages.length;
    if (step < pages.length)
      setTimeout(next, Math.max(0, start + step * walk - performance.now()));
  }};
  next();
</script>"""


def site_addresses(count):
    return [f"127.0.0.{FIRST_SITE + i}" for i in range(count)]


def addresses(sites, count, spin_step=None, spin_site=None, domain="{domain}", path="query"):
    """The walk's pages, step 1 to `count`, in turn on `sites` ("address:port");
    step `spin_step` is the spinning page, on `spin_site`, a site no other page
    shares. `domain` is the list's placeholder unless given; `path` the other
    pages' path."""
    out = []
    for step in range(1, count + 1):
        if step == spin_step:
            out.append(f"http://{spin_site}/spin?step={step}&url={domain}")
        else:
            out.append(f"http://{sites[(step - 1) % len(sites)]}/{path}?step={step}&url={domain}")
    return out


def step_of(query):
    try:
        return int(urllib.parse.parse_qs(query).get("step", [""])[0])
    except ValueError:
        return None


def answer(host, path, params):
    """The page's HTML for a request of these pages, or None."""
    first = lambda key, default="": params.get(key, [default])[0]
    if host.startswith("batch.") and path == "/seo/sites.asp":
        sites = [s for s in first("sites").split(",") if s]
        spin = int(first("spin", "0")) or None
        pages = addresses(sites, int(first("pages", "10")), spin, first("spin_site"),
                          urllib.parse.quote(first("url"), safe=""), first("path", "query"))
        return WALK.format(url=_html(first("url")), walk=int(first("walk", "1000")),
                           pages_js=json.dumps(pages))
    if path == "/spin":
        return SPIN.format(step=int(first("step", "0") or 0), url=_html(first("url")))
    if path == "/still":
        return STILL.format(step=int(first("step", "0") or 0), url=_html(first("url")))
    return None


def _html(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
