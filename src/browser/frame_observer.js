// The frame observer: a user script in a world of its own, so that the
// page's scripts can neither read the secret below nor change what this
// script calls. It runs in every frame; only in a frame whose parent is the
// top page (the walk of the built-in service) does it read the document and
// post what it saw to that parent, whose origin is given, with the secret.
// Nested frames (ads, widgets) never post: their parent is the query page,
// which would receive the secret.
(() => {
  const config = @CONFIG@;
  if (window === window.top || window.parent !== window.top)
    return;
  if (location.protocol !== 'http:' && location.protocol !== 'https:')
    return;
  const domains = config.domains;
  const around = 80;
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  const documentName = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

  // Loosely matched: the program decides what counts.
  const excerptsOf = (text) => {
    const lower = text.toLowerCase();
    const found = [];
    for (const domain of domains) {
      for (let at = lower.indexOf(domain); at >= 0 && found.length < 8;
        at = lower.indexOf(domain, at + domain.length))
        found.push(text.slice(Math.max(0, at - around), at + domain.length + around));
    }
    return found;
  };
  const linksOf = () => {
    const found = [];
    for (const link of document.querySelectorAll('a[href], area[href]')) {
      let host = '';
      try {
        host = new URL(link.href).hostname.toLowerCase();
      } catch (e) {
        continue;
      }
      if (domains.some((domain) => host.endsWith(domain))) {
        found.push({ href: String(link.href), rel: link.getAttribute('rel') || '' });
        if (found.length === 20)
          break;
      }
    }
    return found;
  };
  const robotsOf = () => Array.from(document.querySelectorAll('meta[name]'))
    .filter((meta) => meta.getAttribute('name').trim().toLowerCase() === 'robots')
    .map((meta) => meta.getAttribute('content') || '').join(',');

  const read = (why) => {
    const root = document.body || document.documentElement;
    const text = root ? (root.innerText || root.textContent || '') : '';
    window.parent.postMessage({
      tarnel: config.secret,
      document: documentName,
      why,
      seen: {
        address: location.href,
        title: document.title,
        excerpts: excerptsOf(text),
        links: linksOf(),
        robots: robotsOf(),
      },
    }, config.walkOrigin);
  };

  read('ready');
  window.addEventListener('load', () => read('load'));
  window.addEventListener('pagehide', () => read('hide'));
  window.addEventListener('message', (event) => {
    if (event.source === window.parent && event.origin === config.walkOrigin && event.data
      && event.data.tarnelRead === true)
      read('read');
  });
})();
