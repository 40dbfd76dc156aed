// The page side of the command bridge, added to every page before its own scripts.
//
// It defines one internal, non-enumerable and unchangeable property,
// window.__ZUVO_INTERNALS__, holding `invoke`, `listen` and the event delivery
// hook. This is the channel the shell's page library talks through; the shell
// publishes no global object of its own API (pages that want one import a
// wrapper), so nothing shows up when a page enumerates `window`.
//
// Transport: the native message handler lives in an isolated script world
// that the page cannot reach (bridge_relay.js). Both worlds share the DOM, so
// this side makes a private channel node, a Text node attached nowhere, and
// hands it to the relay once with a "__zuvo_ipc_channel__" event on the
// window, before any script of the page runs (or, when the relay starts
// later, at its "__zuvo_ipc_relay__" event). Each message then goes to the
// relay as a "__zuvo_ipc_request__" event on that node, tagged; the relay
// posts it with the origin of this document, as its own world reads it, and
// hands the native answer back as a "__zuvo_ipc_reply__" event on the node
// with the same tag. No script of the page sees these events. The answer is
// a JSON text {"ok": true, "value": ...} or {"ok": false, "error": ...}.
//
// One request event is made once and dispatched again for every call, its
// text set anew each time: an event read from another world gets a wrapper
// there, so a fresh event per call costs two wrappers; a reused one has its
// wrappers already.
(() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__ZUVO_INTERNALS__")) return;
  const channelEvent = "__zuvo_ipc_channel__";
  const relayEvent = "__zuvo_ipc_relay__";
  const requestEvent = "__zuvo_ipc_request__";
  const replyEvent = "__zuvo_ipc_reply__";
  // Keep our own references: later page scripts may replace the globals.
  const CustomEventOf = window.CustomEvent;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const initCustomEvent = CustomEventOf.prototype.initCustomEvent;
  const eventPhase = Object.getOwnPropertyDescriptor(Event.prototype, "eventPhase").get;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const toBase64 = window.btoa.bind(window);
  const callbacks = new Map();
  const waiting = new Map();
  // Tags are unique to this document, so an answer meant for an earlier
  // document of the same frame can never settle a call of this one.
  const tagPrefix = `${Math.random().toString(36).slice(2)}.`;
  let nextId = 1;
  let nextTag = 1;

  const channel = document.createTextNode("");
  const request = new CustomEventOf(requestEvent);

  // Each call waits under its tag with the functions that settle its promise;
  // its answer settles it directly, with no promise of its own in between.
  channel.addEventListener(replyEvent, (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const colon = detail.indexOf(":");
    if (colon < 0) return;
    const tag = detail.slice(0, colon);
    const call = waiting.get(tag);
    if (!call) return;
    waiting.delete(tag);
    let answer;
    try {
      answer = parse(detail.slice(colon + 1));
    } catch (e) {
      call.reject(`malformed answer to command ${call.cmd}`);
      return;
    }
    if (answer !== null && typeof answer === "object" && answer.ok) call.resolve(answer.value);
    else call.reject(answer !== null && typeof answer === "object" ? answer.error : answer);
  });

  function bytesOf(value) {
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (ArrayBuffer.isView(value)) {
      return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    }
    return undefined;
  }

  function base64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return toBase64(text);
  }

  function encode(cmd, args) {
    const id = nextId++;
    const bytes = bytesOf(args);
    if (bytes) return stringify({ id, cmd, bytes: base64(bytes) });
    return stringify({ id, cmd, args: args === undefined ? {} : args });
  }

  // Calls a native command; resolves with its JSON result or rejects with its error text.
  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      if (typeof cmd !== "string") {
        reject("invoke expects the command name as a string");
        return;
      }
      let text;
      try {
        text = encode(cmd, args);
      } catch (e) {
        reject(`arguments of command ${cmd} cannot be sent: ${e && e.message ? e.message : e}`);
        return;
      }
      const tag = tagPrefix + nextTag++;
      waiting.set(tag, { cmd, resolve, reject });
      // A call made while the request event is still on its way (from inside
      // its dispatch) goes in an event of its own.
      const detail = `${tag}:${text}`;
      if (eventPhase.call(request) === 0) {
        initCustomEvent.call(request, requestEvent, false, false, detail);
        dispatch.call(channel, request);
      } else {
        dispatch.call(channel, new CustomEventOf(requestEvent, { detail }));
      }
    });
  }

  // Registers `callback` for events named `event`; resolves with a function that unlistens.
  function listen(event, callback) {
    if (typeof callback !== "function") {
      return Promise.reject("listen expects a function");
    }
    const handler = nextId++;
    callbacks.set(handler, callback);
    return invoke("plugin:event|listen", { event, handler }).then(
      (id) => () => {
        callbacks.delete(handler);
        return invoke("plugin:event|unlisten", { event, eventId: id });
      },
      (e) => {
        callbacks.delete(handler);
        throw e;
      },
    );
  }

  // Called by the shell to hand an event to a listener.
  function deliver(handler, event) {
    const callback = callbacks.get(handler);
    if (callback) callback(event);
  }

  // Hands the channel to the relay; nothing of the page has run yet. The
  // engine runs the two worlds' scripts in no set order: if the relay is not
  // there yet, it asks for the channel when it starts. The relay takes the
  // channel by cancelling the event that offers it.
  const offer = () =>
    !dispatch.call(window, new MouseEvent(channelEvent, { relatedTarget: channel, cancelable: true }));
  if (!offer()) {
    const relayStarted = () => {
      if (offer()) window.removeEventListener(relayEvent, relayStarted);
    };
    window.addEventListener(relayEvent, relayStarted);
  }

  Object.defineProperty(window, "__ZUVO_INTERNALS__", {
    value: Object.freeze({ invoke, listen, deliver }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
