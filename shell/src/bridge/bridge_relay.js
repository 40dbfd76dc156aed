// The native end's messenger inside each page, run in an isolated script world
// of its own. Only this world sees the native message handler, and the page's
// scripts cannot reach into it, so the origin it reads is the real origin of
// the document that sent the message: a page cannot pass itself off as
// another, and a message sent just before a navigation still carries the
// origin of the document that sent it.
//
// It takes each "__zuvo_ipc_request__" event of its window ("tag:message
// text"), posts the origin, a line break and the message text to the native
// handler, and hands the answer back as a "__zuvo_ipc_reply__" event
// ("tag:answer text"). An event of any other shape is posted all the same,
// so the native side answers it (as malformed) like every other message.
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.__zuvo_ipc__;
  const requestEvent = "__zuvo_ipc_request__";
  const replyEvent = "__zuvo_ipc_reply__";

  window.addEventListener(requestEvent, (event) => {
    // The document this message came from; its answer goes back to it only.
    const sender = window.document;
    const detail = typeof event.detail === "string" ? event.detail : "";
    const colon = detail.indexOf(":");
    const tag = colon < 0 ? "" : detail.slice(0, colon);
    const text = detail.slice(colon + 1);
    const answer = (reply) => {
      if (window.document !== sender) return;
      window.dispatchEvent(new CustomEvent(replyEvent, { detail: `${tag}:${reply}` }));
    };
    handler.postMessage(`${window.origin}\n${text}`).then(answer, (error) =>
      answer(JSON.stringify({ ok: false, error: String(error && error.message ? error.message : error) })),
    );
  });
})();
