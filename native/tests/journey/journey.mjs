// One agent's journey in the real desk window: the WebDriver build of
// zuvo-agent, started and driven by WebKitGTK's own WebDriver under X,
// against the reference Collections service on a fresh seeded database, with
// the demo token authority the agent signs in at.
// Sign in, find an invoice, take a payment, read and reprint its receipt,
// see it in the shift list, meet the service's error text, check WebKit's
// own money and time formats, the Geist font and the layout at the window's
// two sizes, and sign out. The window never leaves the desk's own origin.
//
// Usage: node journey.mjs --app <zuvo-agent-webdriver> --service <zuvo-collections>
//                         --authority <tools/authority/authority.sh>
//                         --out <dir> [--driver /usr/bin/WebKitWebDriver]
// Runs itself under xvfb-run when there is no display. Screenshots and logs go to <dir>.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { assertLayout, assertTextsInWebKit, fontReport, layoutReport } from './page-checks.mjs';
import { TIME_ZONE, clock, money, plainAmount, receiptLines } from './desk-texts.mjs';
import { startAuthority, startDriver, startService } from './processes.mjs';
import { Session, waitFor } from './webdriver-client.mjs';
import { windowOptions } from './window-options.mjs';
import { DeskInput, findWindow } from './x-input.mjs';

const opts = windowOptions('journey.mjs');

// The development build of the desk talks to the service here and signs in at
// the authority on this port (frontend build settings).
const LISTEN = '127.0.0.1:8787';
const AUTH_PORT = 8789;
const AGENT = 'e.kpodo';
const PASSWORD = 'zuvo-demo-2026';
const TITLE = 'Orvu ZUVO — Agent Desktop';
const REFERENCE = 'MM-0244-1';
const UNKNOWN_INVOICE = 'INV-2024-99999';

const out = path.resolve(opts.out);
mkdirSync(out, { recursive: true });
for (const old of readdirSync(out)) if (/\.(png|log)$/.test(old)) rmSync(path.join(out, old));
const scratch = mkdtempSync(path.join(tmpdir(), 'zuvo-journey-'));
const started = Date.now();

let authority;
let service;
let driver;
let session;
let input;
let appPid;
const results = { passed: 0, failed: 0 };

const xpathText = (tag, text) => `//${tag}[normalize-space(.)=${JSON.stringify(text)}]`;

/** The first element matching, once there is one (up to `limitMs`). */
async function find(selector, using = 'css selector', limitMs = 10_000) {
  return waitFor(`an element ${selector}`, async () => (await session.findAll(selector, using))[0], limitMs);
}
const findButton = (name) => find(xpathText('button', name), 'xpath');

/** Waits until an element with exactly `text` is on the page. */
function seeText(text, limitMs = 10_000) {
  return waitFor(
    `the text ${JSON.stringify(text)}`,
    () =>
      session.run(
        (wanted) => [...document.querySelectorAll('body *')].some((e) => e.textContent.trim() === wanted),
        text,
      ),
    limitMs,
  );
}

const pageText = (selector) => session.run((s) => document.querySelector(s)?.textContent ?? null, selector);
const fieldValue = (selector) => session.run((s) => document.querySelector(s)?.value ?? null, selector);
const lookupField = () => find('input[placeholder="INV-2024-00847 or P-00847"]');
const cardText = (title) =>
  session.run(
    (t) =>
      [...document.querySelectorAll('[data-slot="card"]')].find(
        (card) => card.querySelector('[data-slot="card-title"]')?.textContent === t,
      )?.textContent ?? null,
    title,
  );

/** An access token of the demo agent, asked of the authority as the desk asks for one. */
async function agentToken() {
  const form = new URLSearchParams({
    grant_type: 'password',
    username: AGENT,
    password: PASSWORD,
    scope: 'zuvo-collections',
  });
  const response = await fetch(`${authority.issuer}/token`, {
    method: 'POST',
    body: form,
    signal: AbortSignal.timeout(5_000),
  });
  if (response.status !== 200) throw new Error(`the authority answered ${response.status} to the demo agent`);
  return (await response.json()).access_token;
}

let serviceToken;
/** A GET of the service's own answer, to compare the desk with. */
async function askService(pathname) {
  serviceToken ??= await agentToken();
  const headers = { Authorization: `Bearer ${serviceToken}` };
  const response = await fetch(service.base + pathname, { headers, signal: AbortSignal.timeout(5_000) });
  return { status: response.status, body: await response.json() };
}

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}:\n    got      ${a}\n    expected ${e}`);
}

function expectTrue(condition, what) {
  if (!condition) throw new Error(what);
}

/**
 * WebKit's screenshot of the view waits for the page's next drawing, and
 * without compositing WebKit draws only what changed: on a page at rest (no
 * caret, no hover, no scroll since the last drawing) that drawing never comes
 * and the screenshot never answers. An empty, transparent 1x1 element moved
 * by a pixel every frame gives WebKit something to draw and shows nothing;
 * the function this returns takes it away again.
 */
async function keepDrawing() {
  await session.run(() => {
    const dot = document.createElement('div');
    dot.style.cssText = 'position:fixed;top:0;left:0;width:1px;height:1px;pointer-events:none';
    document.body.append(dot);
    let frame;
    const move = (n) => {
      dot.style.left = `${n % 2}px`;
      frame = requestAnimationFrame(() => move(n + 1));
    };
    move(0);
    window.__journeyStopDrawing = () => {
      cancelAnimationFrame(frame);
      dot.remove();
      delete window.__journeyStopDrawing;
    };
  });
  return () => session.run(() => window.__journeyStopDrawing?.());
}

/** Saves what WebKit draws of the page, from its top unless `scrolled`, and the whole screen. */
async function shoot(name, scrolled = false) {
  input?.parkPointer();
  if (!scrolled) await session.run(() => window.scrollTo(0, 0));
  const file = path.join(out, `${name}.png`);
  const stopDrawing = await keepDrawing();
  try {
    writeFileSync(file, await session.screenshot());
  } finally {
    await stopDrawing();
  }
  // The whole X screen too: title bar, menu bar and the window as placed.
  spawnSync('import', ['-window', 'root', path.join(out, `${name}-screen.png`)], { timeout: 10_000 });
}

async function step(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    results.passed += 1;
    console.log(`ok: ${name} (${Date.now() - t0} ms)`);
  } catch (error) {
    results.failed += 1;
    console.log(`FAIL: ${name}: ${error.message}`);
    const desk = appPid === undefined ? 'not seen' : alive(appPid) ? 'running' : 'ended';
    console.log(
      `  WebKitWebDriver ${driver.running() ? 'running' : `ended (${driver.exitState()})`}; the desk ${desk}`,
    );
    if (session) await shoot('failure').catch(() => {});
    throw error;
  }
}

/** Searches for `query` as the agent does, with the Search button or Enter. */
async function search(query, by = 'button') {
  const field = await lookupField();
  await input.fill(field, query);
  if (by === 'enter') input.key('Return');
  else await input.click(await findButton('Search'));
}

const shiftRows = () =>
  session.run(() =>
    [...document.querySelectorAll('[data-slot="table-body"] tr')].map((row) =>
      [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim()),
    ),
  );
const receiptShown = () => session.run(() => document.querySelector('.receipt')?.textContent ?? null);

let invoice;
let transaction;

async function journey() {
  authority = await startAuthority(opts.authority, AUTH_PORT, scratch, path.join(out, 'authority.log'));
  service = await startService(opts.service, LISTEN, scratch, path.join(out, 'collections.log'), authority);
  // The desk inherits this environment from the driver: no compositing under
  // Xvfb (as in the other window tests), and a time zone off UTC by 5:45.
  const env = { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1', TZ: TIME_ZONE };
  driver = await startDriver(opts.driver, path.join(out, 'webdriver.log'), env);

  await step('WebKitWebDriver starts the WebDriver build and drives its window on the desk origin', async () => {
    const options = { binary: path.resolve(opts.app), args: [] };
    let capabilities;
    ({ session, capabilities } = await Session.open(driver.base, { 'webkitgtk:browserOptions': options }, 30_000));
    expectEqual(capabilities.browserName, 'zuvo-agent', 'the browser name the session reports');
    await find('#username', 'css selector', 20_000);
    input = new DeskInput(session, await findWindow(TITLE));
    appPid = input.windowPid();
    expectEqual(await session.title(), TITLE, 'window title');
    expectTrue((await session.url()).startsWith('zuvo://localhost/'), `page address ${await session.url()}`);
    expectEqual(await session.run(() => innerWidth), 1280, 'page width at the window size 1280x860');
  });

  await step('signs in as e.kpodo and sees the desk with a connected badge', async () => {
    expectEqual(await session.run(() => document.activeElement?.id), 'username', 'focus on the sign-in screen');
    await input.fill(await find('#username'), AGENT);
    await input.fill(await find('#password'), PASSWORD);
    await input.click(await findButton('Sign in as Collection Agent'));
    await find('//h1[normalize-space(.)="Orvu Community Bank"]', 'xpath', 20_000);
    await seeText(`0 payments collected by ${AGENT}.`);
    const badge = await waitFor('the header badge', () =>
      session.run(() => {
        const b = document.querySelector('header [data-slot="badge"]');
        return b && { text: b.textContent, classes: b.className };
      }),
    );
    expectEqual(badge.text, 'Local server connected', 'badge text');
    for (const c of ['border-emerald-200', 'bg-emerald-50', 'text-emerald-700']) {
      expectTrue(badge.classes.split(' ').includes(c), `badge classes lack ${c}: ${badge.classes}`);
    }
    expectTrue((await pageText('header')).includes(AGENT), 'the header names the agent');
  });

  await step("WebKit's Intl gives the desk's money and time texts", () => assertTextsInWebKit(session));

  await step('the page is set in Geist Variable', async () => {
    const font = await fontReport(session);
    expectTrue(font.loadedGeist > 0, `no Geist Variable face loaded: ${JSON.stringify(font)}`);
    expectTrue(/^"?Geist Variable"?/.test(font.bodyFamily), `body font-family ${font.bodyFamily}`);
    expectTrue(/^"?Geist Variable"?/.test(font.buttonFamily), `button font-family ${font.buttonFamily}`);
    expectTrue(font.differsFromFallback, `text in Geist measures as the fallback does: ${JSON.stringify(font)}`);
  });

  await step('looks up INV-2024-00847 and sees its amount due in the money format', async () => {
    ({ body: invoice } = await askService('/api/invoices/INV-2024-00847'));
    await search('INV-2024-00847');
    await seeText(invoice.patientName);
    const text = await cardText('Invoice Lookup');
    expectTrue(text.includes(`Amount due${money(invoice.amount)}`), `lookup card: ${text}`);
    expectTrue(text.includes(`${invoice.patientId} · ${invoice.service}`), `lookup card: ${text}`);
    expectTrue(text.includes(`${invoice.id} · ${invoice.status}`), `lookup card: ${text}`);
    expectEqual(await fieldValue('#amount'), plainAmount(invoice.amount), 'amount prefill');
  });

  await step('records a mobile money payment and reads its receipt line by line', async () => {
    await input.click(await findButton('Mobile Money'));
    await input.fill(await find('#reference'), REFERENCE);
    await input.click(await findButton('Record Payment'));
    const receipt = await waitFor('the receipt', receiptShown, 10_000);
    const id = receipt.split('\n')[3]?.slice('Receipt   : '.length);
    ({ body: transaction } = await askService(`/api/transactions/${encodeURIComponent(id)}`));
    expectEqual(transaction.reference, REFERENCE, 'the service recorded the reference');
    expectEqual(transaction.amount, invoice.amount, 'the service recorded the prefilled amount');
    expectEqual(receipt.split('\n'), receiptLines(transaction), 'receipt lines');
    await seeText('Patient copy — institution and bank copies queued to printer.');
    expectEqual(await fieldValue('input[placeholder="INV-2024-00847 or P-00847"]'), '', 'lookup field after');
    expectEqual(await fieldValue('#amount'), '', 'amount after');
    expectEqual(await fieldValue('#reference'), '', 'reference after');
  });

  await step('lists the payment in the shift and keeps the badge connected', async () => {
    await seeText(`1 payment collected by ${AGENT}.`);
    expectEqual(
      await shiftRows(),
      [[clock(transaction.time), invoice.patientName, 'Mobile Money', money(invoice.amount), '✓ Synced']],
      'shift rows',
    );
    expectEqual(await pageText('header [data-slot="badge"]'), 'Local server connected', 'badge');
  });

  await step("fetches the day's list from the desk's list reader worker, across origins as the page does", async () => {
    // The desk's worker fetches and reads the day's list; where it cannot
    // start, the page does that itself, slower and on its own thread.
    serviceToken ??= await agentToken();
    const told = await session.runAsync(
      async (url, token) => {
        const script = document.querySelector('script[type="module"]').src;
        const name = (await (await fetch(script)).text()).match(/transaction-list\.worker-[\w-]+\.js/)?.[0];
        if (name === undefined) return ['no worker script named in the desk script'];
        return new Promise((resolve) => {
          const kinds = [];
          const worker = new Worker(new URL(`/assets/${name}`, script), { type: 'module' });
          worker.onmessage = ({ data }) => {
            kinds.push(data.kind === 'head' ? `head ${data.status}` : data.kind);
            if (data.kind === 'ready') worker.postMessage({ kind: 'fetch', job: 1, url, headers: { Authorization: `Bearer ${token}` } });
            if (data.kind === 'list') kinds.push(`${data.stretches[0]?.added?.length ?? 0} payments`);
            if (!['ready', 'head'].includes(data.kind)) resolve(kinds);
          };
          worker.onerror = (event) => resolve([...kinds, `error: ${event.message}`]);
          setTimeout(() => resolve([...kinds, 'no list in 5 s']), 5_000);
        });
      },
      `${service.base}/api/transactions`,
      serviceToken,
    );
    const listed = (await askService('/api/transactions')).body.length;
    expectEqual(told, ['ready', 'head 200', 'list', `${listed} payments`], "the worker's answers");
  });

  await step('lays out the desk at 1280x860 with no sideways overflow', async () => {
    const layout = await layoutReport(session);
    assertLayout(layout, 1280);
    expectTrue(layout.beside, 'the receipt card stands beside the lookup card at 1280 wide');
    await shoot('01-desk-receipt-1280x860');
  });

  await step("looks up an unknown number and shows the service's own error text", async () => {
    const answer = await askService(`/api/invoices/${UNKNOWN_INVOICE}`);
    expectEqual(answer.status, 404, 'the service answer for an unknown number');
    await search(UNKNOWN_INVOICE, 'enter');
    await seeText(answer.body.error);
    expectEqual(await receiptShown(), null, 'the receipt panel after a lookup');
    await seeText('No payment recorded yet.');
  });

  await step('shows a four-digit amount due with its thousands grouped', async () => {
    const large = await findInvoiceOver(1000);
    await search(large.id);
    await seeText(large.patientName);
    expectTrue(money(large.amount).includes(','), `the amount ${large.amount} has a group separator`);
    const text = await cardText('Invoice Lookup');
    expectTrue(text.includes(`Amount due${money(large.amount)}`), `lookup card: ${text}`);
    expectEqual(await fieldValue('#amount'), plainAmount(large.amount), 'amount prefill, ungrouped');
  });

  await step('reprints the receipt by its reference and keeps it over an unknown one', async () => {
    const field = await find('#reprint');
    await input.fill(field, transaction.id);
    await input.click(await findButton('Reprint'));
    await waitFor('the reprinted receipt', receiptShown);
    expectEqual((await receiptShown()).split('\n'), receiptLines(transaction), 'reprinted receipt lines');
    expectEqual(await fieldValue('#reprint'), '', 'reprint field after');
    const unknown = await askService('/api/transactions/TXN-99999');
    await input.fill(field, 'TXN-99999');
    input.key('Return');
    await seeText(unknown.body.error);
    expectEqual((await receiptShown()).split('\n')[3], `Receipt   : ${transaction.id}`, 'receipt kept');
    await shoot('02-desk-reprint-1280x860');
  });

  await step('lays out the desk at 1024x700, the smallest window, with every card in view', async () => {
    await resizeTo(1024, 700);
    const layout = await layoutReport(session);
    assertLayout(layout, 1024);
    await shoot('03-desk-1024x700');
    await session.run(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await shoot('04-desk-1024x700-scrolled', true);
    await resizeTo(1280, 860);
  });

  await step('signs out to an empty sign-in form', async () => {
    await input.click(await findButton('Sign out'));
    await find('#username');
    expectEqual(await fieldValue('#username'), '', 'user name after sign-out');
    expectEqual(await fieldValue('#password'), '', 'password after sign-out');
    expectTrue((await session.url()).startsWith('zuvo://localhost/'), 'the window stayed on the desk origin');
    await shoot('05-signed-out');
  });

  await step('Quit (Ctrl+Q) closes the window and ends the program', async () => {
    input.quit();
    await waitFor('the program to end', () => !alive(appPid), 10_000);
  });
}

/** Whether process `pid` still runs (a zombie has ended: only its parent has not read its status). */
function alive(pid) {
  try {
    return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]?.[0] !== 'Z';
  } catch {
    return false;
  }
}

/** A seeded invoice of 1,000 cedis or more, found by asking the service for the first few. */
async function findInvoiceOver(floor) {
  for (let n = 1; n <= 200; n += 1) {
    const { body } = await askService(`/api/invoices/INV-2024-${String(n).padStart(5, '0')}`);
    if (body.amount >= floor && body.amount % 1 !== 0) return body;
  }
  throw new Error(`no seeded invoice of ${floor} cedis or more with pesewas among the first 200`);
}

/** Resizes the window through WebDriver and waits until the page has the new width. */
async function resizeTo(width, height) {
  await session.setWindowRect({ width, height });
  await waitFor(`a page ${width} wide`, async () => (await session.run(() => innerWidth)) === width, 5_000);
}

let status = 1;
try {
  await journey();
  status = 0;
} catch (error) {
  if (results.failed === 0) {
    results.failed += 1;
    console.log(`FAIL: ${error.message}`);
  }
} finally {
  // Ending the session closes the window if a failure left it open; after
  // Quit there is no window left to close, and the answer does not matter.
  if (session) await session.close().catch(() => {});
  if (driver) {
    if (!driver.running()) console.log(`note: WebKitWebDriver had ended by itself (${driver.exitState()})`);
    await driver.stop();
  }
  if (appPid !== undefined && !(await waitFor('the desk to end', () => !alive(appPid), 10_000).catch(() => false))) {
    process.kill(appPid, 'SIGKILL');
    results.failed += 1;
    status = 1;
    console.log(`FAIL: the desk (process ${appPid}) outlived its WebDriver session`);
  }
  if (service) {
    const how = await service.stop();
    if (how !== 0) {
      results.failed += 1;
      status = 1;
      console.log(`FAIL: the Collections service ended with ${how}, not 0, on SIGTERM`);
    }
  }
  if (authority) await authority.stop(10_000);
  const log = path.join(out, 'webdriver.log');
  const report = readFileSync(log, { encoding: 'utf8', flag: 'a+' })
    .split('\n')
    .filter((line) => /(AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer)/.test(line));
  if (report.length > 0) {
    results.failed += 1;
    status = 1;
    console.log(`FAIL: the desk reported under the sanitizers (see ${log}):\n  ${report.slice(0, 5).join('\n  ')}`);
  }
  rmSync(scratch, { recursive: true, force: true });
  console.log(`journey: ${(Date.now() - started) / 1000} s; screenshots and logs in ${out}`);
  console.log(`${results.passed} passed, ${results.failed} failed`);
}
process.exit(status);
