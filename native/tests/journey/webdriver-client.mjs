// A small client of the W3C WebDriver protocol (https://www.w3.org/TR/webdriver2/),
// just what the journey needs, over fetch. Every request and every wait has
// its own time limit, so a window that stops answering fails the journey
// instead of hanging it.
//
// No element clicks, key sending or actions: WebKitGTK 6.0 as Debian builds
// it for GTK 4 leaves out WebDriver's keyboard and mouse interactions (the
// GTK 3 build, webkit2gtk-4.1, has them) and answers every such command
// "unsupported operation". The journey types and clicks through the X server
// instead (x-input.mjs), as a person at the desk would.

/** The key under which WebDriver names an element (W3C "web element identifier"). */
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {}

async function call(base, method, path, body, limitMs) {
  let response;
  try {
    response = await fetch(base + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(limitMs),
    });
  } catch (error) {
    const why = error.name === 'TimeoutError' ? `no answer in ${limitMs} ms` : error.message;
    // fetch hides the socket's own error (refused, reset) in its cause.
    throw new WebDriverError(
      `${method} ${path}: ${why}${error.cause ? ` (${error.cause.code ?? error.cause.message})` : ''}`,
    );
  }
  const answer = await response.json().catch(() => ({}));
  if (!response.ok) {
    const { error, message } = answer.value ?? {};
    throw new WebDriverError(`${method} ${path}: ${response.status} ${error ?? ''} ${message ?? ''}`.trim());
  }
  return answer.value;
}

/** One WebDriver session: the requests of the journey, each limited to `limitMs`. */
export class Session {
  constructor(base, id, limitMs) {
    this.base = base;
    this.path = `/session/${id}`;
    this.limitMs = limitMs;
  }

  /** Opens a session on the driver at `base`; `limitMs` bounds the start of the browser. */
  static async open(base, capabilities, limitMs) {
    const value = await call(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } }, limitMs);
    return { session: new Session(base, value.sessionId, 15_000), capabilities: value.capabilities };
  }

  request(method, path, body) {
    return call(this.base, method, this.path + path, body, this.limitMs);
  }

  close() {
    return this.request('DELETE', '');
  }

  title() {
    return this.request('GET', '/title');
  }

  url() {
    return this.request('GET', '/url');
  }

  /** Runs `fn` in the page with `args` (JSON values or elements) and returns its result. */
  run(fn, ...args) {
    return this.request('POST', '/execute/sync', { script: `return (${fn}).apply(null, arguments);`, args });
  }

  /** Runs the async `fn` in the page and returns what its promise resolves to. */
  runAsync(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve((${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
        .then((value) => done({ value }), (error) => done({ error: String(error) }));`;
    return this.request('POST', '/execute/async', { script, args }).then((outcome) => {
      if (outcome?.error) throw new WebDriverError(`page script failed: ${outcome.error}`);
      return outcome?.value;
    });
  }

  /** The elements matching a CSS selector, or an XPath when `using` says so. */
  async findAll(selector, using = 'css selector') {
    const found = await this.request('POST', '/elements', { using, value: selector });
    return found.map((e) => new Element(this, e[ELEMENT]));
  }

  setWindowRect(rect) {
    return this.request('POST', '/window/rect', rect);
  }

  /** The page as WebKit draws it, as PNG bytes. */
  async screenshot() {
    return Buffer.from(await this.request('GET', '/screenshot'), 'base64');
  }
}

/** A reference to one element of the page, passed to page scripts as the element itself. */
export class Element {
  constructor(session, id) {
    this.session = session;
    this.id = id;
  }

  /** The element itself, for a page script's arguments. */
  toJSON() {
    return { [ELEMENT]: this.id };
  }
}

/**
 * Polls `probe` every 50 ms until it returns a value other than undefined,
 * null or false, and returns that; fails after `limitMs` with `what` and the
 * last value or error seen.
 */
export async function waitFor(what, probe, limitMs = 10_000) {
  const deadline = Date.now() + limitMs;
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== null && value !== false) return value;
      last = value;
    } catch (error) {
      last = error;
    }
    if (Date.now() >= deadline) {
      const seen = last instanceof Error ? last.message : JSON.stringify(last);
      throw new WebDriverError(`waited ${limitMs} ms for ${what}; last seen: ${seen}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
