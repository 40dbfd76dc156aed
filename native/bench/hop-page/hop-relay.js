// The isolated world's end of the hop bench: answers each request at once,
// inside its dispatch, the way the bridge's relay answers, without posting
// anything to the native side. Two transports side by side: a fresh
// CustomEvent on the window each way, and one reused CustomEvent each way on
// a private Text node that the page hands over with a "hop_channel" event.
(() => {
  "use strict";
  const own = window.document;
  const answerText = `:${JSON.stringify({ ok: true, value: "Hello, bench! You've been greeted from the native side." })}`;
  // What the relay does with a message before it posts it.
  const relayed = (detail) => {
    const colon = detail.indexOf(":");
    const message = `${window.origin}\n${detail.slice(colon + 1)}`;
    return window.document === own && message ? detail.slice(0, colon) : "";
  };

  window.addEventListener("hop_window_request", (event) => {
    const tag = relayed(typeof event.detail === "string" ? event.detail : "");
    window.dispatchEvent(new CustomEvent("hop_window_reply", { detail: tag + answerText }));
  });

  const takeChannel = (event) => {
    const channel = event.relatedTarget;
    if (!(channel instanceof Text)) return;
    window.removeEventListener("hop_channel", takeChannel);
    const reply = new CustomEvent("hop_reply");
    channel.addEventListener("hop_request", (request) => {
      const tag = relayed(typeof request.detail === "string" ? request.detail : "");
      reply.initCustomEvent("hop_reply", false, false, tag + answerText);
      channel.dispatchEvent(reply);
    });
  };
  window.addEventListener("hop_channel", takeChannel);
})();
