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
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  const documentName = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

  // The domain's spellings as the program compares them: lower case, no
  // closing dot. A host or a name counts only as a whole name, by the rules
  // of proof::isHostWithin and proof::namesDomain, so that look-alikes
  // (myshop.example, shop.example.cn) never take the places below.
  const domains = [...new Set(config.domains.map((domain) => String(domain).toLowerCase()
    .replace(/\.+$/, '')))].filter((domain) => domain);
  const around = 80;
  const largestExcerpts = 8;
  const largestLinks = 20;
  const longestText = 8 * 1024 * 1024; // UTF-16 units read of one document
  const crawlers = ['robots', 'googlebot', 'baiduspider', 'bingbot'];

  const isHostWithin = (host) => {
    const name = host.toLowerCase().replace(/\.+$/, '');
    return domains.some((domain) => name === domain || name.endsWith('.' + domain));
  };
  // As proof::isLabelCharacter: what a host name's label is made of.
  const isLabelCharacter = (code) => (code >= 0x61 && code <= 0x7a)
    || (code >= 0x41 && code <= 0x5a) || (code >= 0x30 && code <= 0x39) || code === 0x2d
    || (code >= 0xc0 && code <= 0x24f && code !== 0xd7 && code !== 0xf7)
    || (code >= 0x370 && code <= 0x4ff);
  const namesAt = (lower, at, end) => !isLabelCharacter(lower.charCodeAt(at - 1))
    && !isLabelCharacter(lower.charCodeAt(end))
    && !(lower[end] === '.' && isLabelCharacter(lower.charCodeAt(end + 1)));
  // Lower case, each character in its own place, so that places in it are places in `text`.
  const folded = (text) => {
    const lower = text.toLowerCase();
    return lower.length === text.length ? lower : text.replace(/[\s\S]/g, (c) => {
      const small = c.toLowerCase();
      return small.length === 1 ? small : c;
    });
  };

  // Elements whose content is no visible text: the title is read apart.
  const unshown = new Set(['head', 'title', 'script', 'style', 'template', 'noscript', 'iframe',
    'noembed', 'noframes', 'datalist', 'desc', 'metadata']);
  // Elements that run on in a line; any other one separates the text before and after it.
  const inline = new Set(['a', 'abbr', 'b', 'bdi', 'bdo', 'big', 'cite', 'code', 'data', 'del',
    'dfn', 'em', 'font', 'i', 'ins', 'kbd', 'label', 'mark', 'nobr', 'q', 's', 'samp', 'slot',
    'small', 'span', 'strike', 'strong', 'sub', 'sup', 'time', 'tt', 'u', 'var', 'wbr']);
  const hiddenLight = {}; // a host's child that no slot of its shadow root shows

  // The parent a node is drawn in: its slot, a shadow root's host, or its parent.
  const drawnParent = (node) => {
    if (node.assignedSlot)
      return node.assignedSlot;
    const parent = node.parentNode;
    if (parent && parent.nodeType === Node.DOCUMENT_FRAGMENT_NODE)
      return parent.host || null;
    if (parent && parent.nodeType === Node.ELEMENT_NODE && parent.shadowRoot)
      return hiddenLight;
    return parent;
  };
  // Whether an element's content is drawn: neither it nor anything it is
  // drawn in has display none (the hidden attribute's style) or skips its
  // content (content-visibility hidden). content-visibility auto is drawn
  // when scrolled to, so it counts, though the engine leaves it out of
  // innerText while the 0×0 pane has it off screen.
  const drawn = new Map();
  const contentDrawn = (element) => {
    const chain = [];
    let known = true;
    for (let at = element; at; at = drawnParent(at)) {
      if (at === hiddenLight) {
        known = false;
        break;
      }
      if (at.nodeType !== Node.ELEMENT_NODE)
        break;
      if (drawn.has(at)) {
        known = drawn.get(at);
        break;
      }
      chain.push(at);
      const style = getComputedStyle(at);
      if (style.display === 'none' || style.contentVisibility === 'hidden') {
        known = false;
        break;
      }
    }
    for (const at of chain)
      drawn.set(at, known);
    return known;
  };
  const isTextShown = (node) => {
    const parent = drawnParent(node);
    if (!parent || parent.nodeType !== Node.ELEMENT_NODE)
      return parent !== hiddenLight;
    return contentDrawn(parent) && getComputedStyle(parent).visibility === 'visible';
  };

  // One pass over the document and the open shadow roots in it, in the
  // order they are drawn in: its text, with a line break between blocks,
  // each text node's place in it, and its links.
  const readDocument = () => {
    const pieces = [];
    const starts = [];
    const nodes = [];
    const links = [];
    let length = 0;
    let separated = true;
    const add = (piece) => {
      pieces.push(piece);
      length += piece.length;
    };
    const separate = () => {
      if (!separated)
        add('\n');
      separated = true;
    };
    const leave = {};
    const stack = [document];
    while (stack.length > 0 && length < longestText) {
      const node = stack.pop();
      if (node === leave) {
        separate();
        continue;
      }
      if (node.nodeType === Node.TEXT_NODE) {
        if (node.data === '')
          continue;
        starts.push(length);
        nodes.push(node);
        add(node.data);
        separated = false;
        continue;
      }
      if (node.nodeType === Node.ELEMENT_NODE) {
        const name = node.localName;
        if ((name === 'a' || name === 'area')
          && (node.hasAttribute('href') || node.hasAttribute('xlink:href')))
          links.push(node);
        if (unshown.has(name))
          continue;
        if (name === 'br') {
          separated = false;
          separate();
          continue;
        }
        if (!inline.has(name)) {
          separate();
          stack.push(leave);
        }
      } else if (node.nodeType !== Node.DOCUMENT_NODE) {
        continue;
      }
      for (let child = node.lastChild; child; child = child.previousSibling)
        stack.push(child);
      if (node.shadowRoot) {
        for (let child = node.shadowRoot.lastChild; child; child = child.previousSibling)
          stack.push(child);
      }
    }
    return { text: pieces.join(''), starts, nodes, links };
  };

  // Up to `around` characters either side of a place, white space collapsed
  // (the source's indentation would fill them).
  const collapsed = (text) => text.replace(/\s+/g, ' ');
  const excerptAt = (text, at, end) => collapsed(text.slice(Math.max(0, at - 8 * around), at))
    .slice(-around) + text.slice(at, end) + collapsed(text.slice(end, end + 8 * around))
    .slice(0, around);

  // The text around each place the shown text names the domain.
  const excerptsOf = (read) => {
    const { text, starts, nodes } = read;
    const lower = folded(text);
    // The text node a place of the text is in.
    const nodeAt = (at) => {
      let low = 0;
      let high = starts.length - 1;
      while (low < high) {
        const middle = (low + high + 1) >> 1;
        if (starts[middle] <= at)
          low = middle;
        else
          high = middle - 1;
      }
      return nodes[low];
    };
    const found = [];
    for (const domain of domains) {
      for (let at = lower.indexOf(domain); at >= 0 && found.length < largestExcerpts;
        at = lower.indexOf(domain, at + 1)) {
        const end = at + domain.length;
        if (namesAt(lower, at, end) && isTextShown(nodeAt(at)) && isTextShown(nodeAt(end - 1)))
          found.push(excerptAt(text, at, end));
      }
    }
    return found;
  };
  const linksOf = (read) => {
    const found = [];
    for (const link of read.links) {
      if (found.length === largestLinks)
        break;
      // An HTML link has its parts at hand; an SVG one is resolved here.
      let url = link;
      if (typeof link.href !== 'string') {
        try {
          url = new URL(link.getAttribute('href') ?? link.getAttribute('xlink:href'),
            link.baseURI);
        } catch (e) {
          continue;
        }
      }
      if ((url.protocol === 'http:' || url.protocol === 'https:') && isHostWithin(url.hostname))
        found.push({ href: String(url.href), rel: link.getAttribute('rel') || '' });
    }
    return found;
  };
  // The robots meta elements, for every crawler (robots) or for one.
  const robotsOf = () => Array.from(document.querySelectorAll('meta[name]'), (meta) => ({
    name: meta.getAttribute('name').trim().toLowerCase(),
    content: meta.getAttribute('content') || '',
  })).filter((meta) => crawlers.includes(meta.name)).slice(0, 16);
  // The first <link rel=canonical>, resolved against the document.
  const canonicalOf = () => {
    for (const link of document.querySelectorAll('link[rel][href]')) {
      if (/(^|\s)canonical(\s|$)/i.test(link.getAttribute('rel')))
        return String(link.href);
    }
    return '';
  };
  const seenNow = () => {
    const read = readDocument();
    return {
      address: location.href,
      title: document.title,
      excerpts: excerptsOf(read),
      links: linksOf(read),
      robots: robotsOf(),
      canonical: canonicalOf(),
    };
  };

  const read = (why) => {
    window.parent.postMessage({
      tarnel: config.secret,
      document: documentName,
      why,
      seen: seenNow(),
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
