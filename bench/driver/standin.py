"""The stand-in batch-query service on 127.0.0.1, for the program and its peer.

Chromium's host-resolver rules send every *.tarnel.test and *-tarnel.test
name here (and refuse any other name), so nothing a bench run loads leaves the machine.

/seo/seo.asp is the batch page. It walks itself through 52 query pages on
hosts q1..q4.tarnel.test, one every `walk_ms`:
  - "frame": the batch page stays and loads each query page into a frame,
  - "top":   each query page navigates the whole pane to the next one, so a
             run leaves a long back/forward list behind.
Any other path on maker.tarnel.test is the maker's page. /heavy, /heavy-ad,
/heavy/* and /seo/heavy.asp are the heavy stand-in (heavy_page.py); /spin and
/seo/sites.asp are the pages of sites of their own (site_pages.py), served
also on the loopback addresses that `site()` opens.
"""

import http.server
import struct
import threading
import time
import urllib.parse
import zlib

import heavy_page
import site_pages

STAND_IN_DOMAIN = "tarnel.test"
QUERY_HOSTS = ["q1", "q2", "q3", "q4"]
# Names that end so (j01-tarnel.test …) are each a registrable domain of
# their own under .test, and so each a site of its own, as real query pages are.
SITES_APART_SUFFIX = f"-{STAND_IN_DOMAIN}"


def host_rules(port):
    return (f"--host-resolver-rules=MAP *.{STAND_IN_DOMAIN} 127.0.0.1:{port}, "
            f"MAP *{SITES_APART_SUFFIX} 127.0.0.1:{port}, "
            "MAP * ~NOTFOUND, EXCLUDE 127.0.0.*, EXCLUDE localhost")


def _png(width, height, seed):
    rows = b"".join(
        b"\0" + bytes(channel for x in range(width)
                      for channel in ((x * 7 + y * 3 + seed) % 256, (x + seed) % 256, (y * 5) % 256))
        for y in range(height))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


BADGES = [_png(88, 31, seed) for seed in range(8)]

BATCH_FRAME = """<!doctype html><meta charset="utf-8"><title>批量查询 {url}</title>
<style>body{{font:12px sans-serif}} iframe{{width:760px;height:560px;border:1px solid #999}}</style>
<h1>批量查询</h1><p>网址：{url} 共 {pages} 页 <span id="step">0</span></p>
<iframe id="query"></iframe>
<script>
  const hosts = {hosts}, walk = {walk}, pages = {pages};
  let step = 0;
  const next = () => {{
    if (++step > pages) return;
    document.getElementById('step').textContent = step + '/' + pages;
    document.getElementById('query').src = 'http://' + hosts[step % hosts.length]
        + '.{domain}/query?step=' + step + '&url=' + encodeURIComponent({url_js});
    setTimeout(next, walk);
  }};
  next();
</script>"""

BATCH_TOP = """<!doctype html><meta charset="utf-8"><title>批量查询 {url}</title>
<h1>批量查询</h1><p>网址：{url}</p>
<script>
  setTimeout(() => {{ location.href = 'http://{first}.{domain}/query?step=1&top=1&url='
      + encodeURIComponent({url_js}); }}, {walk});
</script>"""

QUERY = """<!doctype html><meta charset="utf-8"><title>查询 {step} - {url}</title>
<style>table{{border-collapse:collapse}} td{{border:1px solid #ccc;padding:2px 6px}}</style>
<h2>{url} 的查询结果（第 {step} 页）</h2>
<img src="/badge.png?n={badge}" width="88" height="31" alt="">
<table>{rows}</table>
<p>最近查询：{recent}</p>
<script>
  const top_ = {top}, step = {step}, pages = 52, walk = {walk};
  document.title += ' ' + new Date().toISOString();
  // After the load event, so that every step is a history entry of its own.
  if (top_ && step < pages)
    addEventListener('load', () => setTimeout(() => {{
      location.href = 'http://{next_host}.{domain}/query?step=' + (step + 1) + '&top=1&url='
          + encodeURIComponent({url_js}); }}, walk));
</script>"""

MAKER = """<!doctype html><meta charset="utf-8"><title>maker</title><h1>谢谢使用</h1>"""


class _CountingWriter:
    """The connection's writer, counting the bytes handed to the socket."""

    def __init__(self, writer):
        self._writer, self.count = writer, 0

    def write(self, data):
        written = self._writer.write(data)
        self.count += len(data) if written is None else written
        return written

    def __getattr__(self, name):
        return getattr(self._writer, name)


class _Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a browser that drops a connection mid-request is no error of the bench


class StandIn:
    """The server and what it has been asked; walk settings apply to pages served next."""

    def __init__(self):
        self.walk_ms = 1000
        self.walk_mode = "frame"
        self.log = []  # (monotonic ns, host, path, query)
        self.sent = []  # (monotonic ns of the request, host, path, heavy page step or None, bytes)
        self.heavy = heavy_page.Artefacts()
        self._lock = threading.Lock()
        self._server = _Server(("127.0.0.1", 0), self._handler())
        self._server.daemon_threads = True
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._sites = {}  # address → its server, answering as this one does

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        for server in [self._server, *self._sites.values()]:
            server.shutdown()
            server.server_close()

    def site(self, address):
        """"address:port" of the same service on another loopback address (a
        site of its own to Chromium), opened at first use."""
        if address not in self._sites:
            try:
                server = _Server((address, self.port), self._handler())
            except OSError:  # the port is taken there: any other will do
                server = _Server((address, 0), self._handler())
            server.daemon_threads = True
            threading.Thread(target=server.serve_forever, daemon=True).start()
            self._sites[address] = server
        return f"{address}:{self._sites[address].server_address[1]}"

    def configure(self, walk_ms, walk_mode="frame"):
        self.walk_ms, self.walk_mode = walk_ms, walk_mode

    def mark(self):
        with self._lock:
            return len(self.log)

    def requests(self, since=0, path=None, host_prefix=None):
        with self._lock:
            entries = self.log[since:]
        return [e for e in entries
                if (path is None or e[2] == path)
                and (host_prefix is None or e[1].startswith(host_prefix))]

    def sent_since(self, since_ns):
        with self._lock:
            return [e for e in self.sent if e[0] >= since_ns]

    def batch_url(self, domain="www.bench-site.test", speed="15"):
        return (f"http://batch.{STAND_IN_DOMAIN}/seo/seo.asp?url={domain}/"
                f"&page=52&auto=yes&ttime={speed}")

    def _page(self, host, path, params):
        url = params.get("url", [""])[0]
        fields = dict(url=url, url_js=repr(url), domain=STAND_IN_DOMAIN, walk=self.walk_ms,
                      pages=52, hosts=repr(QUERY_HOSTS), first=QUERY_HOSTS[1])
        if host.startswith("batch.") and path == "/seo/seo.asp":
            return (BATCH_TOP if self.walk_mode == "top" else BATCH_FRAME).format(**fields)
        if path == "/query":
            step = int(params.get("step", ["1"])[0] or 1)
            rows = "".join(
                f"<tr><td>{i}</td><td>site{(step * 31 + i) % 997}.example</td>"
                f"<td>{(step * 7919 + i * 104729) % 1000000}</td><td>{i % 10}/10</td></tr>"
                for i in range(1, 151))
            recent = "、".join(f"site{(step + i) % 97}.example" for i in range(40))
            return QUERY.format(step=step, badge=step % len(BADGES), rows=rows, recent=recent,
                                top="true" if params.get("top") else "false",
                                next_host=QUERY_HOSTS[(step + 1) % len(QUERY_HOSTS)], **fields)
        if host.startswith("maker."):
            return MAKER
        return None

    def _handler(self):
        standin = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def setup(self):
                super().setup()
                self.wfile = _CountingWriter(self.wfile)

            def do_GET(self):
                host = self.headers.get("Host", "").split(":")[0]
                target = urllib.parse.urlsplit(self.path)
                params = urllib.parse.parse_qs(target.query)
                at, before = time.monotonic_ns(), self.wfile.count
                with standin._lock:
                    standin.log.append((at, host, target.path, target.query))
                try:
                    self._answer(host, target, params)
                finally:
                    with standin._lock:
                        standin.sent.append((at, host, target.path,
                                             heavy_page.step_of(target.path, params),
                                             self.wfile.count - before))

            def _answer(self, host, target, params):
                heavy = heavy_page.answer(standin.heavy, host, target.path, params, QUERY_HOSTS)
                if heavy:
                    self._send(200, *heavy)
                    return
                other = site_pages.answer(host, target.path, params)
                if other is not None:
                    self._send(200, "text/html; charset=utf-8", other.encode())
                    return
                if target.path == "/badge.png":
                    n = int(urllib.parse.parse_qs(target.query).get("n", ["0"])[0])
                    self._send(200, "image/png", BADGES[n % len(BADGES)], "max-age=3600")
                    return
                page = standin._page(host, target.path, params)
                if page is None:
                    self._send(404, "text/plain", b"not here")
                else:
                    self._send(200, "text/html; charset=utf-8", page.encode())

            def _send(self, status, content_type, body, cache="private"):
                # As an ASP service answers: cacheable by the browser alone, and
                # no "no-store", which would keep pages out of the back/forward cache.
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", cache)
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        return Handler
