// The walk of the built-in service's batch page: a user script of the
// program's own world in the pane's top frame, so that no page's script
// reads the run's secret or changes what this script calls. The page served
// runs no script at all; its data block says what to walk, and the program
// gives the run's secret over its web channel.
//
// Walks through the query pages of the data block, one frame each: the first
// at once, then the others spread evenly over the window's count, each due at
// a fixed time from the start so that the walk does not drift. The count
// ends one period short of a period a page (it counts its first page at
// once), so a page's turn is a little under a period: the last page has as
// long as the others before the window sends the pane elsewhere.
//
// The program's frame observer reads each query page's own document and
// posts what it saw here, with the run's secret; this script hands it to the
// program over its web channel under the page's number, never over the
// network. Shortly before a page is replaced, it asks the observer for a last
// reading. Messages without the secret, or from any window but a frame of
// this walk, are dropped: every page can post here.
(() => {
  'use strict';
  const config = @CONFIG@;
  const block = document.getElementById('walk-data');
  if (window !== window.top || location.pathname !== config.batchPath || !block
    || typeof qt !== 'object' || !qt.webChannelTransport || window.tarnelWalkStarted)
    return;
  // The program runs this script again once the page has loaded, since the
  // engine now and then leaves a page's script out of a document: the first
  // to come walks.
  window.tarnelWalkStarted = true;
  // The run (its secret and the walk's origin) comes from the program: the
  // script is the pane's for good, the run changes.
  new QWebChannel(qt.webChannelTransport, (channel) => {
    const walkObject = channel.objects.walk;
    walkObject.run((run) => {
      if (run && run.secret && location.origin === run.walkOrigin)
        walkThrough(walkObject, run.secret, JSON.parse(block.textContent));
    });
  });
})();

function walkThrough(walkObject, secret, data) {
  'use strict';
  const box = document.getElementById('frame-box');
  const progress = document.getElementById('progress');
  const pages = data.pages;
  document.getElementById('domain').textContent = data.domain;
  progress.textContent = '0/' + pages.length;

  const endAt = data.end;
  const turn = endAt / pages.length;
  const dueAt = (index) => index * turn;
  // Pages that fell behind (a late start, a busy renderer) follow each other
  // at least this far apart, not all at once.
  const gap = Math.min(turn / 4, 1000);
  const readLead = Math.min(1000, turn / 4);

  // Numbered, in the order sent.
  let sequence = 0;
  // What one message may hold: the observer sends no more of a page.
  const largestMessage = 128 * 1024;
  const send = (message) => {
    const full = Object.assign({ secret, sequence: ++sequence }, message);
    if (JSON.stringify(full).length > largestMessage)
      delete full.seen;
    walkObject.send(full);
  };

  const framePages = new Map(); // a frame's window → its page number
  const waitingForLast = new Map(); // page number → its end, once asked
  const lastSeen = new Map(); // page number → what its observer last said
  window.addEventListener('message', (event) => {
    const message = event.data;
    if (!message || typeof message !== 'object' || message.tarnel !== secret)
      return;
    const page = framePages.get(event.source);
    if (page === undefined)
      return;
    const finish = waitingForLast.get(page);
    const last = finish !== undefined && message.why === 'read';
    // A reading like the one before says nothing new.
    const said = JSON.stringify([message.document, message.why === 'hide', message.seen]);
    if (!last && lastSeen.get(page) === said)
      return;
    lastSeen.set(page, said);
    send({ page, document: String(message.document), why: String(message.why), last,
      seen: message.seen });
    if (last) {
      waitingForLast.delete(page);
      finish();
    }
  });

  // Asks the page's observer for a reading and marks it the last one; a
  // page that shows nothing observable answers nothing, and is ended all the same.
  const askLast = (target, page, wait) => {
    let done = false;
    waitingForLast.set(page, () => { done = true; });
    target.postMessage({ tarnelRead: true }, '*');
    setTimeout(() => {
      if (done)
        return;
      waitingForLast.delete(page);
      send({ page, last: true });
    }, wait);
  };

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
  const load = (address, page) => {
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
    framePages.set(frame.contentWindow, page);
    send({ page, started: true });
    return frame.contentWindow;
  };

  const walk = (start) => {
    let next = 0;
    // The program says which page goes next, so that no host is asked too
    // often whichever walk asks (or to wait a moment, or that its run is
    // over and it loads nothing more); no answer: in order. It is told when
    // the page after is due, at the earliest, so that its own requests keep
    // clear of that page's host.
    const step = () => {
      const asked = { secret, page: next + 1 };
      if (next + 1 < pages.length) {
        const now = performance.now();
        asked.followsIn = Math.max(start + dueAt(next + 1), now + gap) - now;
      }
      walkObject.next(asked, (answer) => {
        if (answer && answer.stop === true)
          return;
        if (answer && typeof answer.wait === 'number') {
          setTimeout(step, Math.max(1, answer.wait));
          return;
        }
        const chosen = answer && Number.isInteger(answer.index) && answer.index >= 0
          && answer.index < pages.length ? answer.index : next;
        stepTo(chosen);
      });
    };
    const stepTo = (index) => {
      const frame = load(pages[index], next + 1);
      const loaded = performance.now();
      ++next;
      progress.textContent = next + '/' + pages.length;
      // The last reading, a little before the page is due to be replaced,
      // the last page's before the window's count ends.
      const page = next;
      const leaves = next < pages.length ? Math.max(start + dueAt(next), loaded + gap)
        : start + endAt;
      setTimeout(() => askLast(frame, page, readLead / 2),
        Math.max(0, leaves - readLead - performance.now()));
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
}
