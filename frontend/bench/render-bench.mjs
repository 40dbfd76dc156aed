#!/usr/bin/env node
// @ts-check
// How long the desk takes to draw a long shift list in Chromium, and what the
// list costs every later payment. Measured inside the page from the moment a
// list's answer arrives (its status and headers; the body, its parse and its
// checks all come after), for shifts of 2,000 and 10,000 payments:
//
//   shown      to the first painted frame that shows the list: the card's
//              count and the top rows (the goal: < 50 ms);
//   complete   to the first painted frame with every row in the table (the
//              goal: < 500 ms);
//   longest    the longest task on the page's main thread in between (50 ms
//              or more, or none), which is how long a key or click could
//              wait while the rest is drawn (the goal: none, so < 50 ms);
//   refresh    after a payment, from the answer of the list fetched again to
//              the painted frame that shows the new payment among the others.
//
// Then the cost of one lookup-and-payment cycle: the main thread's busy time
// (Chromium's own count of its tasks: script, style, layout, pre-paint,
// paint) from typing the invoice number until the list fetched after the
// payment is drawn, with an empty shift and with 10,000 payments in the list
// (the goal: at most 1.2 times the empty shift's).
//
// Each figure is the median of several fresh page loads.
//
//   node frontend/bench/render-bench.mjs [runs] [draw|cycle]   (make frontend-render-bench)
//
// The second argument runs the drawing figures or the cycle's alone.
import { controlStandIn, startBrowser, startDeskUnderTest } from '../e2e/support/index.mjs';

/* global process, console -- this script runs under node */
/* global window, document, performance, PerformanceObserver, requestAnimationFrame, MessageChannel, setTimeout -- instrument() and settle() run inside the page */

const SHIFTS = [2000, 10000];
const CYCLE_SHIFT = 10000;
const RUNS = Math.max(1, Math.min(50, Number(process.argv[2] ?? 7) || 7));
const PARTS = process.argv[3] ?? 'draw cycle';
const SHOWN_GOAL_MS = 50;
const COMPLETE_GOAL_MS = 500;
const TASK_GOAL_MS = 50;
const CYCLE_GOAL_RATIO = 1.2;
/** Cycles measured on each page load, after one that warms it up. */
const CYCLES = 3;
const AGENT = 'e.kpodo';
const PASSWORD = 'zuvo-demo-2026';

// Runs in the page before its script. For every list answer it notes when
// its head reached the page (the desk sets a user timing mark then, whichever
// of its threads fetched the list), then checks the table once per frame, from an
// animation frame callback: what the table holds there is what that frame
// paints, and a message posted from the callback arrives once it is painted.
// The rows the answer lists are those the bench said to expect before it made
// the desk fetch the list. An empty list is drawn as the one row that says so.
function instrument() {
  /** @type {any} */
  const marks = { tasks: [], answers: [], expected: 0 };
  /** @type {any} */ (window).renderMarks = marks;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) marks.tasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: 'longtask' });

  const afterPaint = (/** @type {(now: number) => void} */ record) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => record(performance.now());
    channel.port2.postMessage(null);
  };

  // The desk marks the moment a list answer's head reaches the page,
  // whichever of its threads fetched the list.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.name !== 'transaction-list-answer') continue;
      const answer = { at: entry.startTime, rows: marks.expected, shownMs: -1, completeMs: -1 };
      marks.answers.push(answer);
      const watch = () => {
        const described = [...document.querySelectorAll('[data-slot="card-description"]')].some((element) =>
          element.textContent?.startsWith(`${answer.rows} payment`),
        );
        // Rows are counted only once the count is shown: counting 10,000 rows
        // in every frame of a refresh would weigh on the cycle's figure.
        const drawn = described ? document.querySelectorAll('[data-slot="table-body"] tr').length : 0;
        if (described && drawn > 0 && answer.shownMs < 0) {
          answer.shownMs = 0;
          afterPaint((now) => (answer.shownMs = now - answer.at));
        }
        if (described && drawn === Math.max(1, answer.rows)) {
          afterPaint((now) => (answer.completeMs = now - answer.at));
          return;
        }
        requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    }
  }).observe({ type: 'mark' });
}

/**
 * Says how many rows the next list answer holds.
 * @param {import('playwright-core').Page} page
 * @param {number} rows
 */
const expectRows = (page, rows) =>
  page.evaluate((count) => /** @type {any} */ (window.renderMarks.expected = count), rows);

/**
 * The last list answer once all its rows are drawn, with the longest task
 * in between.
 * @param {import('playwright-core').Page} page
 * @param {number} rows the rows that answer lists
 */
async function drawnAnswer(page, rows) {
  const handle = await page.waitForFunction(
    (expected) => {
      /** @type {any} */
      const marks = /** @type {any} */ (window).renderMarks;
      const answer = marks.answers.at(-1);
      if (answer === undefined || answer.rows !== expected || answer.completeMs <= 0) return false;
      const during = marks.tasks.filter(
        (/** @type {any} */ task) => task.start >= answer.at && task.start < answer.at + answer.completeMs,
      );
      return { ...answer, longest: Math.max(0, ...during.map((/** @type {any} */ task) => task.duration)) };
    },
    rows,
    { timeout: 60_000, polling: 100 },
  );
  return /** @type {{ shownMs: number, completeMs: number, longest: number }} */ (await handle.jsonValue());
}

/** @param {import('playwright-core').Page} page */
async function signIn(page) {
  await page.getByLabel('Username').fill(AGENT);
  await page.getByLabel('Password').fill(PASSWORD);
  await page.getByRole('button', { name: 'Sign in as Collection Agent' }).click();
}

/**
 * Presses the button whose text is `text`, once it is enabled, with the mouse
 * at its middle, as an agent would.
 * @param {import('playwright-core').Page} page
 * @param {string} text
 */
async function press(page, text) {
  const handle = await page.waitForFunction(
    (wanted) => {
      const button = [...document.querySelectorAll('button')].find(
        (candidate) => candidate.textContent?.trim() === wanted && !candidate.disabled,
      );
      if (button === undefined) return false;
      button.scrollIntoView({ block: 'nearest' });
      const box = button.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    },
    text,
    { timeout: 30_000, polling: 20 },
  );
  const { x, y } = /** @type {{ x: number, y: number }} */ (await handle.jsonValue());
  await page.mouse.click(x, y);
}

/**
 * Looks up the demo invoice and records a payment for it, with the keyboard
 * and the mouse. The page is searched with its own selectors only: a
 * Playwright locator looks through every element of the page for shadow
 * roots, which with 10,000 rows in the table would make each step cost the
 * page more than the desk's own work.
 * @param {import('playwright-core').Page} page
 */
async function payOnce(page) {
  await page.evaluate(() => {
    const field = /** @type {HTMLInputElement} */ (
      document.querySelector('input[placeholder="INV-2024-00847 or P-00847"]')
    );
    field.focus();
    field.select();
  });
  await page.keyboard.insertText('INV-2024-00847');
  await press(page, 'Search');
  await press(page, 'Record Payment');
}

/** Two painted frames, so that what a change set off has been drawn. */
const settle = (/** @type {import('playwright-core').Page} */ page) =>
  page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)))),
  );

const median = (/** @type {number[]} */ values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? (sorted[middle] ?? 0) : ((sorted[middle - 1] ?? 0) + (sorted[middle] ?? 0)) / 2;
};
const list = (/** @type {number[]} */ values) => values.map((t) => t.toFixed(1)).join(' ');
const report = (/** @type {string} */ name, /** @type {number[]} */ values) =>
  console.log(`frontend-render-bench: ${name} (ms): median ${median(values).toFixed(1)}; runs: ${list(values)}`);
const verdict = (/** @type {boolean} */ met) => (met ? 'goal met' : 'goal MISSED');

/**
 * Draws a shift of `rows` payments from sign-in, then the list fetched again
 * after one payment.
 * @param {import('playwright-core').Page} page
 * @param {string} serviceUrl
 * @param {string} pageUrl
 * @param {number} rows
 */
async function drawShift(page, serviceUrl, pageUrl, rows) {
  /** @type {Record<'shown' | 'complete' | 'longest' | 'refresh' | 'refreshLongest', number[]>} */
  const figures = { shown: [], complete: [], longest: [], refresh: [], refreshLongest: [] };
  for (let run = 0; run < RUNS; run += 1) {
    await controlStandIn(serviceUrl, 'reset', { shift: rows, agent: AGENT, foreignEvery: 0 });
    await page.goto(pageUrl);
    await expectRows(page, rows);
    await signIn(page);
    const signedIn = await drawnAnswer(page, rows);
    figures.shown.push(signedIn.shownMs);
    figures.complete.push(signedIn.completeMs);
    figures.longest.push(signedIn.longest);

    await expectRows(page, rows + 1);
    await payOnce(page);
    const refreshed = await drawnAnswer(page, rows + 1);
    figures.refresh.push(refreshed.completeMs);
    figures.refreshLongest.push(refreshed.longest);
  }
  report(`${rows} rows: answer to the list shown`, figures.shown);
  report(`${rows} rows: answer to all rows drawn`, figures.complete);
  report(`${rows} rows: longest main-thread task while drawing`, figures.longest);
  report(`${rows} rows: refresh after a payment, answer to all ${rows + 1} rows drawn`, figures.refresh);
  report(`${rows} rows: longest main-thread task of that refresh`, figures.refreshLongest);
  const shown = median(figures.shown);
  const complete = median(figures.complete);
  const longest = median(figures.longest);
  console.log(
    `frontend-render-bench: shift list of ${rows} transactions shown ${shown.toFixed(1)} ms after its answer ` +
      `(goal < ${SHOWN_GOAL_MS} ms: ${verdict(shown < SHOWN_GOAL_MS)}), ` +
      `whole ${complete.toFixed(1)} ms after it (goal < ${COMPLETE_GOAL_MS} ms: ${verdict(complete < COMPLETE_GOAL_MS)}), ` +
      `longest task ${longest.toFixed(1)} ms (goal < ${TASK_GOAL_MS} ms: ${verdict(longest < TASK_GOAL_MS)}); ` +
      `medians of ${RUNS}`,
  );
}

/**
 * The main thread's busy time, in ms, of lookup-and-payment cycles with a
 * shift of `rows` payments already drawn: the median of CYCLES cycles on
 * each of RUNS page loads, after one cycle that warms the page up.
 * @param {import('playwright-core').Page} page
 * @param {string} serviceUrl
 * @param {string} pageUrl
 * @param {number} rows
 */
async function cycleCost(page, serviceUrl, pageUrl, rows) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable', { timeDomain: 'threadTicks' });
  const busy = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map(({ name, value }) => [name, value * 1000]));
  };
  /** @type {Record<'task' | 'script' | 'style' | 'layout', number[]>} */
  const figures = { task: [], script: [], style: [], layout: [] };
  for (let run = 0; run < RUNS; run += 1) {
    await controlStandIn(serviceUrl, 'reset', { shift: rows, agent: AGENT, foreignEvery: 0 });
    await page.goto(pageUrl);
    await expectRows(page, rows);
    await signIn(page);
    await drawnAnswer(page, rows);
    /** @type {Record<'task' | 'script' | 'style' | 'layout', number[]>} */
    const cycles = { task: [], script: [], style: [], layout: [] };
    for (let cycle = 0; cycle <= CYCLES; cycle += 1) {
      await settle(page);
      await expectRows(page, rows + cycle + 1);
      const before = await busy();
      await payOnce(page);
      await drawnAnswer(page, rows + cycle + 1);
      await settle(page);
      const after = await busy();
      if (cycle === 0) continue;
      const spent = (/** @type {string} */ name) => (after[name] ?? 0) - (before[name] ?? 0);
      cycles.task.push(spent('TaskDuration'));
      cycles.script.push(spent('ScriptDuration'));
      cycles.style.push(spent('RecalcStyleDuration'));
      cycles.layout.push(spent('LayoutDuration'));
    }
    for (const key of /** @type {const} */ (['task', 'script', 'style', 'layout']))
      figures[key].push(median(cycles[key]));
  }
  await session.detach();
  report(`one lookup-and-payment cycle with ${rows} rows: main-thread busy time`, figures.task);
  report(`  of which script`, figures.script);
  report(`  of which style`, figures.style);
  report(`  of which layout`, figures.layout);
  return median(figures.task);
}

const desk = await startDeskUnderTest();
const browser = await startBrowser({ width: 1280, height: 860 });
try {
  const page = await browser.context.newPage();
  await page.addInitScript(instrument);
  if (PARTS.includes('draw')) for (const rows of SHIFTS) await drawShift(page, desk.serviceUrl, desk.pageUrl, rows);
  if (PARTS.includes('cycle')) await cycles(page, desk);
} finally {
  await browser.close();
  await desk.close();
}

/**
 * The cycle with an empty shift and with CYCLE_SHIFT rows, and their ratio.
 * @param {import('playwright-core').Page} page
 * @param {{ serviceUrl: string, pageUrl: string }} desk
 */
async function cycles(page, desk) {
  const empty = await cycleCost(page, desk.serviceUrl, desk.pageUrl, 0);
  const full = await cycleCost(page, desk.serviceUrl, desk.pageUrl, CYCLE_SHIFT);
  const ratio = full / empty;
  console.log(
    `frontend-render-bench: a lookup-and-payment cycle with ${CYCLE_SHIFT} rows costs ${ratio.toFixed(2)} times ` +
      `one with an empty shift (${full.toFixed(1)} / ${empty.toFixed(1)} ms; goal <= ${CYCLE_GOAL_RATIO}: ` +
      `${verdict(ratio <= CYCLE_GOAL_RATIO)})`,
  );
}
