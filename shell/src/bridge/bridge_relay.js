// The native end's messenger inside each page, run in an isolated script world
// of its own. Only this world sees the native message handler, and the page's
// scripts cannot reach into it, so the origin it reads is the real origin of
// the document that sent the message: a page cannot pass itself off as
// another, and a message sent just before a navigation still carries the
// origin of the document that sent it.
//
// The bridge's page side (bridge.js) hands it a private channel node with the
// first "__zuvo_ipc_channel__" event of the window, before the page's own
// scripts run (the engine runs the two worlds' scripts in no set order, so
// when it starts, the relay asks for the channel with a "__zuvo_ipc_relay__"
// event); later ones are ignored. Each "__zuvo_ipc_request__" event on
// that node ("tag:message text") is posted, as the origin, a line break and
// the message text, to the native handler, and the answer goes back as a
// "__zuvo_ipc_reply__" event on the node ("tag:answer text"), one reply event
// dispatched again for every answer.
//
// Any script of the page may also send a "__zuvo_ipc_request__" event to the
// window itself: it is posted the same way, its answer is a new
// "__zuvo_ipc_reply__" event on the window, and an event of any other shape is
// posted all the same, so the native side answers it (as malformed) like every
// other message.
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.__zuvo_ipc__;
  const channelEvent = "__zuvo_ipc_channel__";
  const relayEvent = "__zuvo_ipc_relay__";
  const requestEvent = "__zuvo_ipc_request__";
  const replyEvent = "__zuvo_ipc_reply__";
  // The document these scripts were added to; its messages and answers only.
  const own = window.document;

  // Posts `detail` ("tag:message text"); `answer` gets "tag:answer text" once,
  // unless another document is shown by then. Once another document is shown
  // in this window, its own relay serves it and this one posts nothing.
  function post(detail, answer) {
    if (window.document !== own) return;
    const colon = detail.indexOf(":");
    const tag = colon < 0 ? "" : detail.slice(0, colon);
    const text = detail.slice(colon + 1);
    const settle = (reply) => {
      if (window.document === own) answer(`${tag}:${reply}`);
    };
    handler.postMessage(`${window.origin}\n${text}`).then(settle, (error) =>
      settle(JSON.stringify({ ok: false, error: String(error && error.message ? error.message : error) })),
    );
  }

  const takeChannel = (event) => {
    const channel = event.relatedTarget;
    if (!(channel instanceof Text) || channel.ownerDocument !== own || window.document !== own) return;
    window.removeEventListener(channelEvent, takeChannel);
    event.preventDefault();
    const reply = new CustomEvent(replyEvent);
    const answer = (detail) => {
      // An answer that comes while the last one is still being delivered goes
      // in an event of its own.
      if (reply.eventPhase === 0) {
        reply.initCustomEvent(replyEvent, false, false, detail);
        channel.dispatchEvent(reply);
      } else {
        channel.dispatchEvent(new CustomEvent(replyEvent, { detail }));
      }
    };
    channel.addEventListener(requestEvent, (request) => {
      post(typeof request.detail === "string" ? request.detail : "", answer);
    });
  };
  window.addEventListener(channelEvent, takeChannel);
  // The page side may have started first; it offers its channel again now.
  window.dispatchEvent(new Event(relayEvent));

  window.addEventListener(requestEvent, (event) => {
    post(typeof event.detail === "string" ? event.detail : "", (detail) =>
      window.dispatchEvent(new CustomEvent(replyEvent, { detail })),
    );
  });
})();
