// Stops a frame nested inside one of the walk's query frames (an ad, a
// widget) as its document is created: the visit is the query page itself,
// and a nested frame's scripts and layout cost as much as the page's own.
// Only where the walk page is the outermost ancestor; a pop-up's or the
// maker's page's frames load as they are.
(() => {
  const { walkOrigin } = @CONFIG@;
  const ancestors = location.ancestorOrigins;
  if (ancestors && ancestors.length >= 2 && ancestors[ancestors.length - 1] === walkOrigin)
    window.stop();
})();
