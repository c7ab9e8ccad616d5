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

  // A fresh frame for every page: no history builds up, and the page before
  // is gone with its frame. The frame may not navigate the pane or open
  // windows.
  const load = (address) => {
    const frame = document.createElement('iframe');
    frame.setAttribute('sandbox', 'allow-scripts allow-same-origin allow-forms');
    frame.referrerPolicy = 'no-referrer';
    frame.src = address;
    box.replaceChildren(frame);
  };

  const walk = (start) => {
    let next = 0;
    const step = () => {
      load(pages[next]);
      ++next;
      progress.textContent = next + '/' + pages.length;
      if (next < pages.length)
        setTimeout(step, Math.max(0, start + dueAt(next) - performance.now()));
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
