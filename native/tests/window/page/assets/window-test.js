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

async function run() {
  const invoke = bridge.invoke;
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

  // hostile messages posted straight to the channel
  const raw = window.webkit.messageHandlers.__zuvo_ipc__;
  const rawAnswer = (text) => raw.postMessage(text).then((r) => JSON.parse(r).ok);
  await check("malformed message", rawAnswer("{not json"), ok(false));
  await check("non-text message", raw.postMessage(42).then((r) => JSON.parse(r).ok), ok(false));
  await check("huge message", rawAnswer(JSON.stringify({ id: 1, cmd: "greet", args: { name: "x".repeat(17 << 20) } })), ok(false));
  await check("bad base64", rawAnswer('{"id":1,"cmd":"greet","bytes":"%%%"}'), ok(false));
  await check("bridge still answers afterwards", invoke("greet", { name: "again" }), greeting("again"));

  // events: a listener hears what the page emits
  const heard = new Promise((resolve) => {
    bridge.listen("ping", (event) => resolve(event.payload)).then(() =>
      invoke("plugin:event|emit", { event: "ping", payload: { n: 1 } }));
  });
  await check("event reaches its listener", heard, ok({ n: 1 }));

  // the link-click script
  const clicks = [];
  window.addEventListener("click", (e) => { clicks.push(e.defaultPrevented); e.preventDefault(); });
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
  await check("only new-window links are intercepted", Promise.resolve(clicks), ok([true, false, false, true, false]));

  // a service on loopback is reachable with CORS from this origin
  const { echoPort } = await invoke("__test_config");
  if (echoPort) {
    await check("loopback fetch with CORS",
      fetch(`http://127.0.0.1:${echoPort}/echo`).then((r) => r.json()).then((j) => j.origin), ok("zuvo://localhost"));
  }
  await report(`DONE ${failures}`);
  // Last, once the driver has taken its screenshot: the same window on a page of another origin.
  if (echoPort) setTimeout(() => (location.href = `http://127.0.0.1:${echoPort}/remote.html`), 1500);
}

run().catch((e) => report(`FAIL page script: ${e}`).then(() => report("DONE 1")));
