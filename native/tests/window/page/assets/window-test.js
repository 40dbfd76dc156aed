// Drives the window from inside: every check reports one PASS or FAIL line
// through the test-only command "__test_report", then "DONE".
const bridge = window.__ZUVO_INTERNALS__;
const log = document.getElementById("log");
let failures = 0;

async function report(line) {
  log.textContent += line + "\n";
  await bridge.invoke("__test_report", { line });
}

// Settles a promise into {ok, value} so that resolved and rejected answers compare alike.
async function settle(promise) {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, value: error instanceof Error ? String(error) : error };
  }
}

// JSON text with object keys sorted, so that member order never decides equality.
function canonical(value) {
  return JSON.stringify(value, (key, v) =>
    v && typeof v === "object" && !Array.isArray(v)
      ? Object.fromEntries(Object.entries(v).sort(([a], [b]) => (a < b ? -1 : 1)))
      : v);
}

async function check(name, promise, expected) {
  const got = await settle(promise);
  const same = canonical(got) === canonical(expected);
  if (!same) failures++;
  await report(same ? `PASS ${name}` : `FAIL ${name}: got ${JSON.stringify(got)}`);
}

const ok = (value) => ({ ok: true, value });
const err = (value) => ({ ok: false, value });
const invalid = (detail) => err(`invalid args \`name\` for command \`greet\`: ${detail}`);
const acl = (cmd) => err(`Command ${cmd} not allowed by ACL`);
const greeting = (name) => ok(`Hello, ${name}! You've been greeted from the native side.`);

// Hands `detail` to the relay as a raw request and settles with the answer it
// gets back: what a page that bypasses `invoke` can send. A detail that is not
// a text carries no tag: its answer comes back untagged.
let rawTag = 0;
const rawWaiting = new Map();
window.addEventListener("__zuvo_ipc_reply__", (event) => {
  if (typeof event.detail !== "string") return;
  const colon = event.detail.indexOf(":");
  const settle = rawWaiting.get(event.detail.slice(0, colon));
  if (!settle) return;
  rawWaiting.delete(event.detail.slice(0, colon));
  settle(JSON.parse(event.detail.slice(colon + 1)));
});
function rawPost(detail) {
  const tag = typeof detail === "string" ? `raw${rawTag++}` : "";
  return new Promise((resolve) => {
    rawWaiting.set(tag, resolve);
    window.dispatchEvent(new CustomEvent("__zuvo_ipc_request__", { detail: tag ? `${tag}:${detail}` : detail }));
  });
}
const rawAnswer = (detail) => rawPost(detail).then((a) => (a.ok ? a.value : Promise.reject(a.error)));

async function run() {
  const invoke = bridge.invoke;
  const { echoPort, burst, sanitized, short } = await invoke("__test_config");
  if (short) {
    // A run that is only there to be ended: a page whose bridge answers, and
    // answers still after a burst, is all it needs.
    await check("greet answers", invoke("greet", { name: "Ama" }), greeting("Ama"));
    await checkBurst(invoke, burst, sanitized);
    await report(`DONE ${failures}`);
    return;
  }
  await check("origin is the shell's own", Promise.resolve(location.origin), ok("zuvo://localhost"));
  await check("bridge is not enumerable", Promise.resolve(Object.keys(window).includes("__ZUVO_INTERNALS__")), ok(false));
  await check("crypto.subtle digests", crypto.subtle.digest("SHA-256", new Uint8Array([97])).then((d) => new Uint8Array(d)[0]), ok(0xca));

  // greet: success and every error text
  await check("greet answers", invoke("greet", { name: "Ama" }), greeting("Ama"));
  await check("greet keeps the name unchanged", invoke("greet", { name: "<\"Ɛsi\">\n" }), greeting("<\"Ɛsi\">\n"));
  await check("greet accepts the empty name", invoke("greet", { name: "", other: 1 }), greeting(""));
  await check("greet without name", invoke("greet", {}), invalid("command greet missing required key name"));
  await check("greet with non-object args", invoke("greet", [1]), invalid("command greet missing required key name"));
  await check("greet with a number", invoke("greet", { name: 42 }), invalid("invalid type: integer `42`, expected a string"));
  await check("greet with a lone surrogate", invoke("greet", { name: "a\ud800b" }),
    invalid("invalid type: string with a lone surrogate, expected a string"));
  await check("greet with a surrogate pair", invoke("greet", { name: "\ud83d\ude00" }), greeting("\ud83d\ude00"));
  await check("greet with null", invoke("greet", { name: null }), invalid("invalid type: null, expected a string"));
  await check("greet with bytes", invoke("greet", new Uint8Array([1, 2, 3])),
    invalid("command greet expected a value for key name but the IPC call used a bytes payload"));
  await check("greet with an ArrayBuffer", invoke("greet", new ArrayBuffer(0)),
    invalid("command greet expected a value for key name but the IPC call used a bytes payload"));
  for (const name of ["Greet", "greet ", "nope", ""]) {
    await check(`unknown command ${JSON.stringify(name)}`, invoke(name, {}), err(`Command ${name} not found`));
  }

  // module commands and the permission set
  await check("window title is allowed", invoke("plugin:window|title"), ok("Orvu ZUVO — Agent Desktop"));
  await check("window inner size", invoke("plugin:window|inner_size"), ok({ width: 1280, height: 860 }));
  await check("window is resizable", invoke("plugin:window|is_resizable"), ok(true));
  await check("window close is refused", invoke("plugin:window|close"), acl("plugin:window|close"));
  await check("opener open_path is refused", invoke("plugin:opener|open_path", { path: "/etc" }), acl("plugin:opener|open_path"));
  await check("unknown module is refused", invoke("plugin:nope|x"), acl("plugin:nope|x"));
  await check("file address is not opened", invoke("plugin:opener|open_url", { url: "file:///etc/passwd" }),
    err("Not allowed to open url file:///etc/passwd"));
  await check("https address is opened", invoke("plugin:opener|open_url", { url: "https://example.com/a" }), ok(null));
  await check("app name", invoke("plugin:app|name"), ok("Orvu ZUVO Agent"));
  await check("app version", invoke("plugin:app|version"), ok("0.1.0"));
  await check("app identifier", invoke("plugin:app|identifier"), ok("com.quorbyte.orvu.zuvo.agent"));
  await check("granted but unsupported", invoke("plugin:tray|new"),
    err("Command plugin:tray|new is not supported on this platform"));
  await check("wrong argument type", invoke("plugin:window|title", { label: 5 }),
    err("invalid args `label` for command `title`: invalid type: integer `5`, expected a string"));

  // hostile messages handed straight to the relay, past `invoke`
  await check("the native handler is out of the page's reach",
    Promise.resolve(Boolean(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.__zuvo_ipc__)), ok(false));
  await check("malformed message", rawAnswer("{not json"), err("invalid IPC message: not JSON"));
  await check("non-text message", rawAnswer(42), err("invalid IPC message: not JSON"));
  await check("huge message", rawPost(JSON.stringify({ id: 1, cmd: "greet", args: { name: "x".repeat(17 << 20) } })).then((a) => a.ok), ok(false));
  await check("bad base64", rawPost('{"id":1,"cmd":"greet","bytes":"%%%"}').then((a) => a.ok), ok(false));
  await check("bridge still answers afterwards", invoke("greet", { name: "again" }), greeting("again"));
  await checkChannel(invoke);

  // the scheme answers its own host only
  await check("another host of the scheme is not served",
    fetch("zuvo://evil/index.html").then((r) => r.status, () => "refused"), ok("refused"));

  // the page is the configured size: the menu bar sits above it
  await check("page is 1280x860", Promise.resolve([window.innerWidth, window.innerHeight]), ok([1280, 860]));
  await check("webview size is the inner size", invoke("plugin:webview|webview_size"), ok({ width: 1280, height: 860 }));

  // events: a listener hears what the page emits
  const heard = new Promise((resolve) => {
    bridge.listen("ping", (event) => resolve(event.payload)).then(() =>
      invoke("plugin:event|emit", { event: "ping", payload: { n: 1 } }));
  });
  await check("event reaches its listener", heard, ok({ n: 1 }));

  // the link-click script
  const clicks = [];
  const recordClick = (e) => { clicks.push(e.defaultPrevented); e.preventDefault(); };
  window.addEventListener("click", recordClick);
  const click = (href, target, init) => {
    const a = document.createElement("a");
    a.href = href;
    if (target) a.target = target;
    document.body.append(a);
    a.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init }));
    a.remove();
  };
  click("https://example.com/blank", "_blank");
  click("https://example.com/meta", "_blank", { metaKey: true });
  click("ftp://example.com/x", "_blank");
  click("mailto:agent@example.com", null, { ctrlKey: true });
  click("https://example.com/plain", null);
  window.removeEventListener("click", recordClick);
  await check("only new-window links are intercepted", Promise.resolve(clicks), ok([true, false, false, true, false]));

  // a service on loopback is reachable with CORS from this origin
  if (echoPort) {
    await check("loopback fetch with CORS",
      fetch(`http://127.0.0.1:${echoPort}/echo`).then((r) => r.json()).then((j) => j.origin), ok("zuvo://localhost"));
  }

  await checkBurst(invoke, burst, sanitized);
  await checkFrames(echoPort);
  await checkNoWindowsNoDownloads(echoPort);
  await checkTopFrameStays(echoPort);
  await report(`DONE ${failures}`);
}

// The bridge's channel to the relay is its own: a call passes no event the
// page can see, a channel the page offers later is not taken (the relay got
// the bridge's before the page ran), asking the bridge to offer its channel
// again makes it show nothing, and a call made while an answer is being
// delivered is answered all the same.
async function checkChannel(invoke) {
  const names = ["__zuvo_ipc_request__", "__zuvo_ipc_reply__", "__zuvo_ipc_channel__", "__zuvo_ipc_relay__"];
  const forged = document.createTextNode("");
  const seen = [];
  const spy = (event) => seen.push(event.type === "__zuvo_ipc_channel__" && event.relatedTarget === forged ? "forged offer" : event.type);
  for (const name of names) window.addEventListener(name, spy, true);
  await check("a call passes no event the page sees", invoke("greet", { name: "quiet" }).then(() => seen), ok([]));

  const forgedAnswer = new Promise((resolve) => {
    forged.addEventListener("__zuvo_ipc_reply__", (e) => resolve(e.detail));
    setTimeout(() => resolve("no answer"), 3000);
  });
  window.dispatchEvent(new Event("__zuvo_ipc_relay__"));
  const taken = !window.dispatchEvent(new MouseEvent("__zuvo_ipc_channel__", { relatedTarget: forged, cancelable: true }));
  forged.dispatchEvent(new CustomEvent("__zuvo_ipc_request__",
    { detail: `f:${JSON.stringify({ id: 1, cmd: "greet", args: { name: "forged" } })}` }));
  await check("the bridge still answers beside a forged channel", invoke("greet", { name: "beside" }), greeting("beside"));
  await check("a channel the page offers is not taken", forgedAnswer.then((a) => [taken, a]), ok([false, "no answer"]));
  for (const name of names) window.removeEventListener(name, spy, true);
  await check("the page saw only its own channel events", Promise.resolve(seen),
    ok(["__zuvo_ipc_relay__", "forged offer"]));

  let nested = null;
  Object.defineProperty(Object.prototype, "then", {
    configurable: true,
    get() {
      if (nested === null && this && this.width === 1280) nested = invoke("greet", { name: "nested" });
      return undefined;
    },
  });
  let outer;
  try {
    outer = await settle(invoke("plugin:window|inner_size"));
  } finally {
    delete Object.prototype.then;
  }
  await check("a call made while an answer is delivered is answered",
    Promise.all([outer, nested ?? Promise.reject("no call was made")]),
    ok([{ ok: true, value: { width: 1280, height: 860 } }, greeting("nested").value]));
}

// A burst of calls at once, in turn answered inside the message's signal,
// later on the UI thread, from another thread, refused and malformed: every
// one answered once and rightly, the program alive, its memory back afterwards.
async function checkBurst(invoke, count, sanitized) {
  const before = await invoke("__test_rss");
  const started = performance.now();
  let wrong = 0;
  const calls = [];
  for (let i = 0; i < count; i++) {
    const echo = (cmd) => invoke(cmd, { i }).then((v) => { if (v.i !== i) wrong++; }, () => wrong++);
    if (i % 5 === 0) {
      const name = `b${i}`;
      calls.push(invoke("greet", { name }).then((v) => { if (v !== greeting(name).value) wrong++; }, () => wrong++));
    } else if (i % 5 === 1) {
      calls.push(echo("__test_echo_later"));
    } else if (i % 5 === 2) {
      calls.push(echo("__test_echo_thread"));
    } else if (i % 5 === 3) {
      calls.push(invoke("plugin:window|close").then(() => wrong++, (e) => { if (e !== acl("plugin:window|close").value) wrong++; }));
    } else {
      calls.push(rawPost(`{burst ${i}`).then((a) => { if (a.ok || a.error !== "invalid IPC message: not JSON") wrong++; }));
    }
  }
  const answered = (await Promise.all(calls)).length;
  const seconds = (performance.now() - started) / 1000;
  // The engine frees the answers' script values when it collects; give it up to 20 s.
  let after = await invoke("__test_rss");
  const memoryBack = () => sanitized || after - before <= 64 * 1024;
  for (let waited = 0; !memoryBack() && waited < 20; waited++) {
    await new Promise((r) => setTimeout(r, 1000));
    after = await invoke("__test_rss");
  }
  const figures = `${answered} calls in ${seconds.toFixed(1)} s, ${wrong} wrong, resident ${Math.round(before / 1024)} -> ${Math.round(after / 1024)} MiB${sanitized ? " (not judged under AddressSanitizer)" : ""}`;
  const good = answered === count && wrong === 0 && memoryBack();
  if (!good) failures++;
  await report(`${good ? "PASS" : "FAIL"} burst: ${figures}`);
  await check("bridge answers after the burst", invoke("greet", { name: "after" }), greeting("after"));
}

// Waits up to `ms` for a message from a frame whose data satisfies `test`.
function frameMessage(test, ms) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => { window.removeEventListener("message", on); resolve("no answer"); }, ms);
    const on = (event) => {
      if (!test(event.data)) return;
      clearTimeout(timer);
      window.removeEventListener("message", on);
      resolve(event.data);
    };
    window.addEventListener("message", on);
  });
}

// Frames of another origin inside this page get no local grant: a sandboxed
// frame (opaque origin), and a frame of a loopback service that floods refused
// calls and then races navigations to this origin while it calls.
async function checkFrames(echoPort) {
  const sandboxed = document.createElement("iframe");
  sandboxed.sandbox = "allow-scripts";
  sandboxed.srcdoc = `<script>
    const b = window.__ZUVO_INTERNALS__;
    Promise.allSettled([b.invoke("greet", { name: "race-sandbox" }), b.invoke("plugin:window|title")])
      .then((r) => parent.postMessage({ sandbox: r.map((x) => (x.status === "rejected" ? x.reason : "GRANTED")) }, "*"));
  <\/script>`;
  const sandboxAnswer = frameMessage((d) => d && d.sandbox, 10000);
  document.body.append(sandboxed);
  await check("a frame of an opaque origin is refused", sandboxAnswer.then((d) => d.sandbox),
    ok([acl("greet").value, acl("plugin:window|title").value]));
  sandboxed.remove();

  if (!echoPort) return;
  const foreign = document.createElement("iframe");
  const raced = frameMessage((d) => d && d.raced, 60000);
  foreign.src = `http://127.0.0.1:${echoPort}/flood.html`;
  document.body.append(foreign);
  await check("a foreign frame raced 5 navigations to this origin", raced.then((d) => d.raced), ok(5));
  foreign.remove();
}

async function checkNoWindowsNoDownloads(echoPort) {
  await check("window.open opens nothing", Promise.resolve(window.open("https://example.com/popup")), ok(null));
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob(["not to be saved"], { type: "text/plain" }));
  link.download = "leak-blob.txt";
  document.body.append(link);
  link.click();
  link.remove();
  if (echoPort) {
    const frame = document.createElement("iframe");
    frame.src = `http://127.0.0.1:${echoPort}/leak-download.bin`;
    document.body.append(frame);
    await new Promise((r) => setTimeout(r, 1500));
    frame.remove();
  }
  await check("the page is still here after the download attempts", Promise.resolve(location.href), ok("zuvo://localhost/index.html"));
}

// The top frame stays on this origin: navigations elsewhere are refused.
async function checkTopFrameStays(echoPort) {
  const targets = ["file:///etc/hostname"];
  if (echoPort) targets.push(`http://127.0.0.1:${echoPort}/top.html`);
  for (const target of targets) {
    location.href = target;
    await new Promise((r) => setTimeout(r, 1500));
    await check(`the top frame stays when sent to ${target}`, Promise.resolve(location.href), ok("zuvo://localhost/index.html"));
  }
}

// In a frame this page only passes the navigation race on: back to the
// foreign page for the next round, or the count to the top page at the end.
function runAsFrame() {
  const params = new URLSearchParams(location.search);
  const round = Number(params.get("race"));
  if (round < 5) {
    location.href = `http://127.0.0.1:${params.get("port")}/flood.html?race=${round + 1}`;
  } else {
    window.top.postMessage({ raced: round }, "*");
  }
}

// What is dropped on the page reaches it; the test drags a file over from
// another program after the checks. The first drop is the page's; the next is
// left to the web view, which must not navigate to the file: the page reports
// that it is still here a moment later.
function listenForDrops() {
  const over = (e) => e.preventDefault();
  const drop = (e) => {
    e.preventDefault();
    window.removeEventListener("dragover", over);
    window.removeEventListener("drop", drop);
    // WebKit hides a file's address from the page; the kinds of data show the drop.
    report(`DROP ${e.dataTransfer ? [...e.dataTransfer.types].join(",") : "without data"}`);
    setTimeout(() => report(`STAYED ${location.href}`), 4000);
  };
  window.addEventListener("dragover", over);
  window.addEventListener("drop", drop);
}

if (window !== window.top) {
  runAsFrame();
} else {
  listenForDrops();
  run().catch((e) => report(`FAIL page script: ${e}`).then(() => report("DONE 1")));
}
