// The page side of the command bridge, added to every page before its own scripts.
//
// It defines one internal, non-enumerable and unchangeable property,
// window.__ZUVO_INTERNALS__, holding `invoke`, `listen` and the event delivery
// hook. This is the channel the shell's page library talks through; the shell
// publishes no global object of its own API (pages that want one import a
// wrapper), so nothing shows up when a page enumerates `window`.
//
// Transport: WebKit's script message handler "__zuvo_ipc__" with reply; each
// post returns a promise that the native side settles once with a JSON text
// {"ok": true, "value": ...} or {"ok": false, "error": ...}.
(() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__ZUVO_INTERNALS__")) return;
  const channel = window.webkit && window.webkit.messageHandlers
    ? window.webkit.messageHandlers.__zuvo_ipc__ : undefined;
  // Keep our own references: later page scripts may replace the globals.
  const post = channel ? channel.postMessage.bind(channel) : undefined;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const toBase64 = window.btoa.bind(window);
  const callbacks = new Map();
  let nextId = 1;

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
      if (!post) {
        reject("the command bridge is not available in this page");
        return;
      }
      let text;
      try {
        text = encode(cmd, args);
      } catch (e) {
        reject(`arguments of command ${cmd} cannot be sent: ${e && e.message ? e.message : e}`);
        return;
      }
      post(text).then(
        (reply) => {
          let answer;
          try {
            answer = parse(reply);
          } catch (e) {
            reject(`malformed answer to command ${cmd}`);
            return;
          }
          if (answer.ok) resolve(answer.value);
          else reject(answer.error);
        },
        (e) => reject(e && e.message ? e.message : String(e)),
      );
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

  Object.defineProperty(window, "__ZUVO_INTERNALS__", {
    value: Object.freeze({ invoke, listen, deliver }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
