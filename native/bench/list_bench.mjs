#!/usr/bin/env node
// How long the desk takes to draw a long shift list in its real WebKitGTK
// window, and what the list costs a later payment: the WebDriver build of
// zuvo-agent, driven by WebKitWebDriver under X, against the reference
// Collections service and the demo token authority, as in the window journey
// (native/tests/journey/). Measured inside the page from the moment a list's
// answer arrives (its status and headers reach the page; the body, its
// parse in the list reader and its checks come after), for shifts of 2,000
// and 10,000 payments of e.kpodo:
//
//   shown      to the first painted frame with the card's count and the top
//              rows (the goal: < 50 ms);
//   complete   to the first painted frame in which the table holds every row
//              and the card says "N payments collected by e.kpodo." (the goal:
//              < 500 ms);
//   longest    the longest stall of the page's main thread in between (the
//              goal: < 50 ms).
//
// A list's answer can come before the desk's own first frame after sign-in
// is painted, so each draw also says, from the click on "Sign in", when the
// desk's first frame was painted and when the answer came, the longest stall
// between the answer and the last row counting only what came after that
// first frame, and every stall of 30 ms or more. The empty shift is drawn too: its stalls are
// the desk's own, with no row to draw.
//
// Then one lookup-and-payment cycle (INV-2024-00847 in the lookup field,
// Search, Record Payment, until the list fetched after the payment is drawn
// with its new row), with an empty shift and with 10,000 payments: its wall
// time and the main thread's busy time (the goal: the 10,000-row cycle's busy
// time at most 1.2 times the empty shift's).
//
// WebKit has no long-task observer, so the page's main thread is watched by a
// heartbeat: a chain of 0 ms timers (which WebKit spaces by its minimum timer
// interval, the heartbeat's period, measured on the page at rest before each
// sign-in). A gap between two beats is time the thread spent on other work:
// a stall. The busy time of a span is the sum of its gaps beyond the period,
// counting only gaps more than 2 ms beyond it, so that the timers' own jitter
// on a loaded machine does not add up to a figure. WebKit gives the page
// performance.now() in whole milliseconds, so every time here is one.
//
// WebKitWebDriver runs no script before the page's own, so the probe (the
// heartbeat and an observer of the mark the desk sets for each list answer) is put
// into the freshly loaded page right before sign-in, which is what fetches
// the list. Sign-in and the cycle's typing and clicks are DOM events sent
// from the page itself, as one input event with the whole value and a click
// on each button: typing through X would need a WebDriver round trip per key,
// each a script on the very thread the heartbeat watches.
//
// The payments are written straight into the service's SQLite database while
// the service is stopped: a database the service itself created and seeded,
// then N rows in its transactions table as the service writes them (ids
// TXN-00001 on, the day's times in UTC, agent e.kpodo, cash, card and mobile
// money in turn, a few cedis each on the seeded invoices other than
// INV-2024-00847 and INV-2024-00848, whose paid amounts grow by the same),
// and the service started again on it. The cycle pays INV-2024-00847 in full
// (after a warm-up cycle on INV-2024-00848), so every cycle runs on a fresh
// copy of such a database.
//
// Beside each draw and each cycle, the CPU time that the desk's processes
// (the window's program and WebKit's processes under it) spent on it: on a
// machine whose cores other programs share, the page's clock counts the time
// the page waited for a core too, the CPU time less of it. A busy machine
// still raises it: the same 10,000 rows took 4.4 s of it at a load of 3 on
// two cores and 7.7 s at a load of 8, so compare runs made back to back.
//
// Each figure is the median of NATIVE_LIST_BENCH_ROUNDS rounds (3 unless set);
// NATIVE_LIST_BENCH_PARTS=draw or =cycle runs the one part alone.
//
// Usage: node list_bench.mjs --app <zuvo-agent-webdriver> --service <zuvo-collections>
//                            --authority <tools/authority/authority.sh>
//                            --out <dir> [--driver /usr/bin/WebKitWebDriver]
// Runs itself under xvfb-run when there is no display (make native-list-bench).

/* global process, console, setTimeout -- this script runs under node */
/* global window, document, performance, requestAnimationFrame, MessageChannel, PerformanceObserver, HTMLInputElement, Event -- page functions */

import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startAuthority, startDriver, startService } from '../tests/journey/processes.mjs';
import { Session, waitFor } from '../tests/journey/webdriver-client.mjs';
import { windowOptions } from '../tests/journey/window-options.mjs';

const opts = windowOptions('list_bench.mjs');

// The development build of the desk talks to the service here and signs in at
// the authority on this port (frontend build settings).
const LISTEN = '127.0.0.1:8787';
const AUTH_PORT = 8789;
const AGENT = 'e.kpodo';
const PASSWORD = 'zuvo-demo-2026';
const INVOICE = 'INV-2024-00847';
const WARM_UP_INVOICE = 'INV-2024-00848';
const SHIFTS = [2000, 10000];
const CYCLE_SHIFT = 10000;
/** What runs: the lists drawn from sign-in ("draw"), the payment cycles ("cycle"), or both (unless set). */
const PARTS = process.env.NATIVE_LIST_BENCH_PARTS ?? 'draw cycle';
const ROUNDS = Math.max(1, Math.min(50, Number(process.env.NATIVE_LIST_BENCH_ROUNDS ?? 3) || 3));
const SHOWN_GOAL_MS = 50;
const COMPLETE_GOAL_MS = 500;
const STALL_GOAL_MS = 50;
const CYCLE_GOAL_RATIO = 1.2;
/** How far past the heartbeat's period a gap must go to count as busy time. */
const JITTER_MS = 2;
/** The longest a page script may take: a list drawn, or one cycle. */
const PAGE_LIMIT_MS = 90_000;

const out = path.resolve(opts.out);
mkdirSync(out, { recursive: true });
const scratch = mkdtempSync(path.join(tmpdir(), 'zuvo-list-bench-'));

// ---- The service's database --------------------------------------------------

/** Copies an SQLite database that no program has open, with its write-ahead log if it kept one. */
function copyDatabase(from, to) {
  for (const suffix of ['-wal', '-shm']) rmSync(to + suffix, { force: true });
  copyFileSync(from, to);
  if (existsSync(from + '-wal')) copyFileSync(from + '-wal', to + '-wal');
}

function sqlite(database, script) {
  const run = spawnSync('sqlite3', ['-bail', database], { input: script, encoding: 'utf8', timeout: 120_000 });
  if (run.status !== 0) {
    throw new Error(`sqlite3 ${database}: ${run.error?.message ?? run.stderr.trim() ?? `status ${run.status}`}`);
  }
  return run.stdout.trim();
}

/**
 * Writes `count` payments of the agent, recorded in order over today (UTC)
 * until a minute ago, into a seeded database with no payments yet, and adds
 * them to their invoices' paid amounts. They go round the invoices other than
 * the two the cycles pay, 100 to 400 pesewas each: some eleven on an invoice
 * at most, under the smallest bill the demo seeds (50 cedis).
 */
function addPayments(database, count) {
  const now = Date.now();
  const dayStart = now - (now % 86_400_000);
  const step = Math.max(0, Math.floor((now - 60_000 - dayStart) / count));
  sqlite(
    database,
    `PRAGMA foreign_keys = ON;
BEGIN;
WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ${count}),
  pick(k, m) AS (SELECT k, 1 + (k - 1) % 998 FROM n)
INSERT INTO transactions (seq, id, invoice_seq, channel, reference, amount_pesewas, agent, recorded_at_ms)
SELECT k, printf('TXN-%05d', k),
       (SELECT seq FROM invoices WHERE id = printf('INV-2024-%05d', CASE WHEN m >= 847 THEN m + 2 ELSE m END)),
       CASE k % 3 WHEN 0 THEN 'cash' WHEN 1 THEN 'momo' ELSE 'card' END,
       CASE k % 3 WHEN 0 THEN '' WHEN 1 THEN printf('MM-%05d', k) ELSE printf('CARD-%05d', k) END,
       100 * (1 + k % 4), '${AGENT}', ${dayStart} + (k - 1) * ${step}
FROM pick;
UPDATE invoices SET paid_pesewas = paid_pesewas +
  (SELECT COALESCE(SUM(amount_pesewas), 0) FROM transactions t WHERE t.invoice_seq = invoices.seq);
COMMIT;`,
  );
  const written = Number(sqlite(database, `SELECT COUNT(*) FROM transactions WHERE agent = '${AGENT}';`));
  if (written !== count) throw new Error(`${database} holds ${written} payments, not ${count}`);
}

// ---- The page's probe (page functions are sent as text and stand alone) -------

/**
 * Starts the heartbeat and watches the desk's user timing marks: every
 * list answer (its head reaching the page) is noted
 * with the rows the bench said to expect before it made the desk fetch the
 * list; from then on the table is checked once per animation frame, from an
 * animation frame callback: what the table holds there is what that frame
 * paints, and a message posted from the callback arrives once it is painted.
 * Rows are counted only once the card shows the count the answer should
 * give, since counting 10,000 rows in every frame would weigh on the figures.
 */
function installProbe(agent) {
  const bench = { gaps: [], answers: [], expected: 0, last: performance.now(), beats: 0 };
  window.listBench = bench;
  const beat = () => {
    const now = performance.now();
    const gap = now - bench.last;
    bench.beats += 1;
    if (gap > 1) bench.gaps.push([bench.last, gap]);
    bench.last = now;
    setTimeout(beat, 0);
  };
  setTimeout(beat, 0);

  const afterPaint = (record) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => record(performance.now());
    channel.port2.postMessage(null);
  };
  bench.afterPaint = afterPaint;
  // The desk marks the moment a list answer's head reaches the page,
  // whichever of its threads fetched the list.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.name !== 'transaction-list-answer') continue;
      const rows = bench.expected;
      const answer = { at: entry.startTime, rows, shownMs: -1, completeMs: -1 };
      const text = `${rows} payment${rows === 1 ? '' : 's'} collected by ${agent}.`;
      bench.answers.push(answer);
      const watch = () => {
        const described = [...document.querySelectorAll('[data-slot="card-description"]')].some(
          (element) => element.textContent === text,
        );
        const drawn = described ? document.querySelectorAll('[data-slot="table-body"] tr').length : 0;
        if (drawn > 0 && answer.shownMs < 0) {
          answer.shownMs = 0;
          afterPaint((now) => (answer.shownMs = now - answer.at));
        }
        if (drawn === Math.max(1, rows)) {
          afterPaint((now) => (answer.completeMs = now - answer.at));
          return;
        }
        requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    }
  }).observe({ type: 'mark' });

  // What the page functions below share.
  /** Sets an input's value as a person's typing does, for React to see: one input event. */
  bench.setValue = (element, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(element, value);
    element.dispatchEvent(new Event('input', { bubbles: true }));
  };
  bench.frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  /** Waits until `ready()` holds, checked once a frame, failing past `deadline`. */
  bench.until = async (what, ready, deadline) => {
    while (!ready()) {
      if (performance.now() > deadline) throw new Error(`gave up waiting for ${what}`);
      await bench.frame();
    }
  };
  /**
   * The first list answer after the `seen` ones before it, once it is drawn
   * with its `rows` rows; two frames and a beat later, so that the heartbeat
   * has noted every gap up to that drawing.
   */
  bench.drawn = async (rows, seen, deadline) => {
    const answer = () => bench.answers[seen];
    const card = () => document.querySelector('[data-slot="card-description"]')?.textContent;
    await bench.until(
      `a list of ${rows} rows drawn (the card says ${JSON.stringify(card())})`,
      () => answer()?.rows === rows && answer().completeMs > 0,
      deadline,
    );
    await bench.frame();
    await bench.frame();
    await new Promise((resolve) => setTimeout(resolve, 20));
    return answer();
  };
  /** The heartbeat's gaps that overlap the span, each with the part of it inside the span. */
  bench.within = (from, to) =>
    bench.gaps
      .map(([start, gap]) => ({ start, gap, part: Math.min(start + gap, to) - Math.max(start, from) }))
      .filter((stall) => stall.part > 0);
}

/** The heartbeat's period on the page at rest: the mean gap between beats over `spanMs`. */
async function heartbeatPeriod(spanMs) {
  const bench = window.listBench;
  const beats = bench.beats;
  const start = performance.now();
  await new Promise((resolve) => setTimeout(resolve, spanMs));
  return (performance.now() - start) / Math.max(1, bench.beats - beats);
}

/**
 * Signs in (an input event with the whole value for each field, and a click
 * on the button), waits up to `limitMs` for the list answer of `rows` rows
 * to be drawn and returns when it was shown and drawn whole, with the
 * longest stall in between.
 */
async function signInAndDraw(agent, password, rows, limitMs) {
  const bench = window.listBench;
  const deadline = performance.now() + limitMs;
  bench.expected = rows;
  bench.gaps = [];
  const seen = bench.answers.length;
  bench.setValue(document.querySelector('#username'), agent);
  bench.setValue(document.querySelector('#password'), password);
  const button = [...document.querySelectorAll('button')].find(
    (b) => b.textContent.trim() === 'Sign in as Collection Agent',
  );
  // The desk's first painted frame: the first frame whose page holds the desk.
  const clicked = performance.now();
  let deskAt = -1;
  const deskFrame = () => {
    if (document.querySelector('main') === null) requestAnimationFrame(deskFrame);
    else bench.afterPaint((now) => (deskAt = now));
  };
  requestAnimationFrame(deskFrame);
  button.click();
  const answer = await bench.drawn(rows, seen, deadline);
  await bench.until('the desk painted', () => deskAt > 0, deadline);
  const end = answer.at + answer.completeMs;
  const stalls = bench.within(answer.at, end);
  const afterDesk = bench.within(Math.max(answer.at, deskAt), end);
  return {
    deskMs: deskAt - clicked,
    answerMs: answer.at - clicked,
    shownMs: answer.shownMs,
    completeMs: answer.completeMs,
    longest: Math.max(0, ...stalls.map((stall) => stall.part)),
    longestAfterDesk: Math.max(0, ...afterDesk.map((stall) => stall.part)),
    stalls: bench
      .within(clicked, end)
      .filter((stall) => stall.gap >= 30)
      .map((stall) => `${Math.round(stall.start - clicked)}+${Math.round(stall.gap)}`),
  };
}

/**
 * One lookup-and-payment cycle: `invoice` in the lookup field, Search, and
 * Record Payment once the invoice's amount is in the form, until the list
 * fetched after the payment shows `rows` rows. Returns its wall time to that
 * painted frame and the heartbeat's busy time over it: each gap longer than
 * `period` + `jitter`, less the `period`. The fields and buttons are found
 * before the clock starts: finding them walks a page of 10,000 rows.
 */
async function payOnce(invoice, rows, period, jitter, limitMs) {
  const bench = window.listBench;
  const deadline = performance.now() + limitMs;
  const buttons = [...document.querySelectorAll('button')];
  const search = buttons.find((b) => b.textContent.trim() === 'Search');
  const record = buttons.find((b) => b.textContent.trim() === 'Record Payment');
  const field = document.querySelector('input[placeholder="INV-2024-00847 or P-00847"]');
  const amount = () => document.querySelector('#amount');
  if (!search || !record || !field || !amount()) throw new Error('the lookup or the payment form is missing');
  await bench.until('an empty payment form', () => amount().value === '', deadline);
  await bench.frame();

  bench.expected = rows;
  bench.gaps = [];
  const seen = bench.answers.length;
  const start = performance.now();
  bench.setValue(field, invoice);
  await bench.until('the Search button', () => !search.disabled, deadline);
  search.click();
  await bench.until(`the amount due of ${invoice}`, () => amount().value !== '' && !record.disabled, deadline);
  record.click();
  const answer = await bench.drawn(rows, seen, deadline);
  const end = answer.at + answer.completeMs;
  const busy = bench
    .within(start, end)
    .filter((stall) => stall.gap > period + jitter)
    .reduce((sum, stall) => sum + Math.max(0, stall.part - period), 0);
  return { wallMs: end - start, busyMs: busy };
}

// ---- Driving it ------------------------------------------------------------

let authority;
let service;
let driver;
let session;
/** The desk's processes, which WebKitWebDriver started: the window's program and its helpers. */
let deskPids = [];

/** The processes `pid` started (Linux's list of a process's children). */
function childrenOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ').filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

/**
 * The CPU time, user and system, that the desk's processes and every process
 * they started (WebKit's web, network and GPU processes) have spent so far,
 * in ms (Linux counts it in ticks of 10 ms). Unlike the page's own clock, it
 * grows only while they run.
 */
function deskCpuMs() {
  let ticks = 0;
  const seen = new Set();
  const visit = (pid) => {
    if (seen.has(pid)) return;
    seen.add(pid);
    try {
      // After the command's ")": state is field 3, utime field 14, stime field 15.
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        for (const child of readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean)) {
          visit(Number(child));
        }
      }
    } catch {
      // It ended meanwhile.
    }
  };
  for (const pid of deskPids) visit(pid);
  return ticks * 10;
}

/** Whether process `pid` still runs (a zombie has ended: only its parent has not read its status). */
function alive(pid) {
  try {
    return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]?.[0] !== 'Z';
  } catch {
    return false;
  }
}

/** Stops the service if it runs and starts it again on `database`. */
async function serveFrom(database) {
  if (service) {
    const how = await service.stop();
    service = undefined;
    if (how !== 0) throw new Error(`the Collections service ended with ${how}, not 0, on SIGTERM`);
  }
  const dir = path.dirname(database);
  if (path.basename(database) !== 'collections.db') throw new Error(`${database}: the service's file is collections.db`);
  service = await startService(opts.service, LISTEN, dir, path.join(out, 'collections.log'), authority);
}

/** A fresh page load, the probe in it, and the heartbeat's period on it at rest. */
async function freshPage() {
  await session.request('POST', '/refresh', {});
  await waitFor('the sign-in form', () => session.run(() => document.querySelector('#username') !== null), 20_000);
  await session.run(installProbe, AGENT);
  return session.runAsync(heartbeatPeriod, 500);
}

/**
 * A page signed in with a list of `rows` rows drawn, the heartbeat's period,
 * and the CPU time of the desk's processes from sign-in to all rows drawn.
 */
async function signedIn(rows) {
  const period = await freshPage();
  const cpu = deskCpuMs();
  const drawn = await session.runAsync(signInAndDraw, AGENT, PASSWORD, rows, PAGE_LIMIT_MS);
  return { period, drawn, cpuMs: deskCpuMs() - cpu };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const report = (name, values) =>
  console.log(
    `native-list-bench: ${name} (ms): median ${median(values).toFixed(1)}; runs: ${values.map((v) => v.toFixed(1)).join(' ')}`,
  );
const verdict = (met) => (met ? 'goal met' : 'goal MISSED');

/** The list of `rows` payments drawn from sign-in, ROUNDS times on fresh page loads. */
async function drawShift(database, rows) {
  await serveFrom(database);
  const figures = { period: [], desk: [], answer: [], shown: [], complete: [], longest: [], afterDesk: [], cpu: [] };
  for (let round = 0; round < ROUNDS; round += 1) {
    const { period, drawn, cpuMs } = await signedIn(rows);
    figures.cpu.push(cpuMs);
    figures.period.push(period);
    figures.desk.push(drawn.deskMs);
    figures.answer.push(drawn.answerMs);
    figures.shown.push(drawn.shownMs);
    figures.complete.push(drawn.completeMs);
    figures.longest.push(drawn.longest);
    figures.afterDesk.push(drawn.longestAfterDesk);
    console.log(
      `native-list-bench: ${rows} rows, round ${round + 1}: stalls of 30 ms or more from sign-in (start+length, ms): ` +
        (drawn.stalls.join(' ') || 'none'),
    );
  }
  report(`${rows} rows: heartbeat period at rest`, figures.period);
  report(`${rows} rows: sign-in to the desk's first painted frame`, figures.desk);
  report(`${rows} rows: sign-in to the list answer`, figures.answer);
  report(`${rows} rows: answer to the list shown`, figures.shown);
  report(`${rows} rows: answer to all rows drawn`, figures.complete);
  report(`${rows} rows: longest main-thread stall while drawing`, figures.longest);
  report(`${rows} rows: longest stall while drawing, after the desk's first frame`, figures.afterDesk);
  report(`${rows} rows: CPU time of the desk's processes from sign-in to all rows drawn`, figures.cpu);
  const shown = median(figures.shown);
  const complete = median(figures.complete);
  const longest = median(figures.longest);
  console.log(
    `native-list-bench: shift list of ${rows} transactions shown ${shown.toFixed(1)} ms after its answer ` +
      `(goal < ${SHOWN_GOAL_MS} ms: ${verdict(shown < SHOWN_GOAL_MS)}), ` +
      `whole ${complete.toFixed(1)} ms after it (goal < ${COMPLETE_GOAL_MS} ms: ${verdict(complete < COMPLETE_GOAL_MS)}), ` +
      `longest stall ${longest.toFixed(1)} ms (goal < ${STALL_GOAL_MS} ms: ${verdict(longest < STALL_GOAL_MS)}); ` +
      `medians of ${ROUNDS}`,
  );
}

/**
 * One lookup-and-payment cycle with a shift of `rows` payments drawn, each
 * round on a fresh copy of `template` (the cycle pays INV-2024-00847 in
 * full), after a warm-up cycle on another invoice.
 */
async function cycleCost(template, rows) {
  const database = path.join(scratch, `cycle-${rows}`, 'collections.db');
  mkdirSync(path.dirname(database), { recursive: true });
  const figures = { wall: [], busy: [], cpu: [] };
  for (let round = 0; round < ROUNDS; round += 1) {
    if (service) await service.stop();
    service = undefined;
    copyDatabase(template, database);
    await serveFrom(database);
    const { period } = await signedIn(rows);
    await session.runAsync(payOnce, WARM_UP_INVOICE, rows + 1, period, JITTER_MS, PAGE_LIMIT_MS);
    const cpu = deskCpuMs();
    const cycle = await session.runAsync(payOnce, INVOICE, rows + 2, period, JITTER_MS, PAGE_LIMIT_MS);
    figures.cpu.push(deskCpuMs() - cpu);
    figures.wall.push(cycle.wallMs);
    figures.busy.push(cycle.busyMs);
  }
  report(`one lookup-and-payment cycle with ${rows} rows: wall time`, figures.wall);
  report(`one lookup-and-payment cycle with ${rows} rows: main-thread busy time`, figures.busy);
  report(`one lookup-and-payment cycle with ${rows} rows: CPU time of the desk's processes`, figures.cpu);
  return { wall: median(figures.wall), busy: median(figures.busy), cpu: median(figures.cpu) };
}

async function bench() {
  authority = await startAuthority(opts.authority, AUTH_PORT, scratch, path.join(out, 'authority.log'));
  // The service creates and seeds the database the others are copied from.
  const seeded = path.join(scratch, 'seeded', 'collections.db');
  mkdirSync(path.dirname(seeded), { recursive: true });
  await serveFrom(seeded);
  await service.stop();
  service = undefined;
  const shifts = new Map([[0, seeded]]);
  for (const rows of SHIFTS) {
    const database = path.join(scratch, `shift-${rows}`, 'collections.db');
    mkdirSync(path.dirname(database), { recursive: true });
    copyDatabase(seeded, database);
    const t0 = Date.now();
    addPayments(database, rows);
    console.log(`native-list-bench: ${rows} payments of ${AGENT} written in ${Date.now() - t0} ms`);
    shifts.set(rows, database);
  }

  // The desk inherits this environment from the driver: no compositing under
  // Xvfb, as in the other window tests.
  const env = { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  driver = await startDriver(opts.driver, path.join(out, 'webdriver.log'), env);
  const options = { binary: path.resolve(opts.app), args: [] };
  ({ session } = await Session.open(driver.base, { 'webkitgtk:browserOptions': options }, 30_000));
  deskPids = childrenOf(driver.child.pid);
  // A whole list drawn or a whole cycle is one page script: let it run its course.
  session.limitMs = PAGE_LIMIT_MS + 10_000;
  await session.request('POST', '/timeouts', { script: PAGE_LIMIT_MS + 5_000 });
  await waitFor('the sign-in form', () => session.run(() => document.querySelector('#username') !== null), 20_000);

  const load = () => spawnSync('uptime', { encoding: 'utf8' }).stdout.trim();
  console.log(`native-list-bench: load before: ${load()}`);
  // The empty shift first: the desk's own first frame after sign-in, with no rows.
  for (const rows of PARTS.includes('draw') ? [0, ...SHIFTS] : []) {
    // A copy: the draws pay nothing, but the cycles' copies come from the same file.
    const database = path.join(scratch, `draw-${rows}`, 'collections.db');
    mkdirSync(path.dirname(database), { recursive: true });
    copyDatabase(shifts.get(rows), database);
    await drawShift(database, rows);
  }
  if (!PARTS.includes('cycle')) {
    console.log(`native-list-bench: load after: ${load()}`);
    return;
  }
  const empty = await cycleCost(shifts.get(0), 0);
  const full = await cycleCost(shifts.get(CYCLE_SHIFT), CYCLE_SHIFT);
  const ratio = full.busy / empty.busy;
  console.log(
    `native-list-bench: a lookup-and-payment cycle with ${CYCLE_SHIFT} rows keeps the main thread busy ` +
      `${ratio.toFixed(2)} times as long as one with an empty shift (${full.busy.toFixed(1)} / ` +
      `${empty.busy.toFixed(1)} ms; goal <= ${CYCLE_GOAL_RATIO}: ${verdict(ratio <= CYCLE_GOAL_RATIO)}); ` +
      `its wall time ${(full.wall / empty.wall).toFixed(2)} times (${full.wall.toFixed(1)} / ${empty.wall.toFixed(1)} ms), ` +
      `its CPU time ${(full.cpu / empty.cpu).toFixed(2)} times (${full.cpu.toFixed(1)} / ${empty.cpu.toFixed(1)} ms); ` +
      `medians of ${ROUNDS}`,
  );
  console.log(`native-list-bench: load after: ${load()}`);
}

let status = 1;
try {
  await bench();
  status = 0;
} catch (error) {
  console.log(`native-list-bench: FAILED: ${error.message}`);
} finally {
  // Ending the session closes the desk's window and ends the desk.
  if (session) await session.close().catch(() => {});
  if (driver) await driver.stop();
  // The desk ends with its session; one that outlived it is ended here.
  for (const pid of deskPids) {
    if (!(await waitFor(`the desk (process ${pid}) to end`, () => !alive(pid), 10_000).catch(() => false))) {
      console.log(`native-list-bench: the desk (process ${pid}) outlived its session; ending it`);
      process.kill(pid, 'SIGKILL');
    }
  }
  if (service) await service.stop();
  if (authority) await authority.stop(10_000);
  rmSync(scratch, { recursive: true, force: true });
  console.log(`native-list-bench: logs in ${out}`);
}
process.exit(status);
