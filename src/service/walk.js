// Walks through the query pages of the data block, one frame each: the first
// at once, then one every period, each due at a fixed time from the start so
// that the walk does not drift. The last one leaves a little early, so that
// it is on its way before the window's count, ending at the same moment,
// sends the pane elsewhere.
'use strict';
(() => {
  const data = JSON.parse(document.getElementById('walk-data').textContent);
  const box = document.getElementById('frame-box');
  const progress = document.getElementById('progress');
  const pages = data.pages;
  document.getElementById('domain').textContent = data.domain;
  progress.textContent = '0/' + pages.length;

  const dueAt = (index) => {
    const due = index * data.period;
    return index > 0 && index === pages.length - 1 ? due - data.lead : due;
  };
  // Pages that fell behind (a late start, a busy renderer) follow each other
  // at least this far apart, not all at once.
  const gap = Math.min(data.period / 4, 1000);

  // A frame's page has arrived once its document is no longer the frame's
  // first, empty one (a query page of another site is not readable at all).
  const arrived = (frame) => {
    const doc = frame.contentDocument;
    return doc === null || doc.URL !== 'about:blank';
  };

  // A fresh frame for every page: no history builds up, and the page before
  // is gone with its frame, once it has arrived: a frame removed before the
  // browser sent its request (a busy machine) would leave its page out. One
  // that has not arrived in two periods goes all the same. The frame may not
  // navigate the pane or open windows.
  let frames = [];
  const load = (address) => {
    const now = performance.now();
    frames = frames.filter((old) => {
      const done = arrived(old.frame) || now - old.at > 2 * data.period;
      if (done)
        old.frame.remove();
      return !done;
    });
    const frame = document.createElement('iframe');
    frame.setAttribute('sandbox', 'allow-scripts allow-same-origin allow-forms');
    frame.referrerPolicy = 'no-referrer';
    frame.src = address;
    box.append(frame);
    frames.push({ frame, at: now });
  };

  const walk = (start) => {
    let next = 0;
    const step = () => {
      load(pages[next]);
      const loaded = performance.now();
      ++next;
      progress.textContent = next + '/' + pages.length;
      if (next < pages.length) {
        const at = Math.max(start + dueAt(next), loaded + gap);
        setTimeout(step, Math.max(0, at - performance.now()));
      }
    };
    step();
  };

  if (data.auto) {
    // The time origin is when the pane was sent here: the window started
    // counting at that moment too.
    walk(0);
  } else {
    const button = document.getElementById('start');
    button.hidden = false;
    button.addEventListener('click', () => {
      button.hidden = true;
      walk(performance.now());
    }, { once: true });
  }
})();
