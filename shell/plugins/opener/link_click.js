// Hands links that ask for a new window (target "_blank", or a click with
// Ctrl or Shift held) to the desktop's default handler instead of opening
// them inside the window. Ordinary clicks keep their default navigation.
(() => {
  "use strict";
  const internals = window.__ZUVO_INTERNALS__;
  if (!internals) return;
  const handled = new Set(["http:", "https:", "mailto:", "tel:"]);
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find(
      (node) => node instanceof Node && node.nodeName.toUpperCase() === "A",
    );
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!handled.has(url.protocol)) return;
    event.preventDefault();
    // Fire and forget: a refusal or a failed launch is not shown to the user.
    internals.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });
})();
