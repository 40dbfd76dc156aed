#!/usr/bin/env node
// @ts-check
// How long the desk takes to draw a shift list of 2,000 transactions in
// Chromium, measured inside the page from the moment the list's JSON answer
// has been parsed:
//
//   shown      to the first painted frame that shows the list: the card's
//              count and the top rows (the goal: < 50 ms);
//   complete   to the first painted frame with every row in the table;
//   longest    the longest task on the page's main thread in between (50 ms
//              or more, or none), which is how long a key or click could
//              wait while the rest is drawn;
//   refresh    after a payment, from the answer of the list fetched again to
//              the painted frame that shows the new payment among the 2,000.
//
// Each figure is the median of several fresh page loads.
//
//   node frontend/bench/render-bench.mjs [runs]     (make frontend-render-bench)
import { controlStandIn, startBrowser, startDeskUnderTest } from '../e2e/support/index.mjs';

/* global process, console -- this script runs under node */
/* global window, document, performance, Response, PerformanceObserver, requestAnimationFrame, MessageChannel -- instrument() runs inside the page */

const ROWS = 2000;
const RUNS = Math.max(1, Math.min(50, Number(process.argv[2] ?? 7) || 7));
const GOAL_MS = 50;
const AGENT = 'e.kpodo';
const PASSWORD = 'zuvo-demo-2026';

// Runs in the page before its script. For every list answer it notes when
// apiRequest's parse finished, then checks the table once per frame, from an
// animation frame callback: what the table holds there is what that frame
// paints, and a message posted from the callback arrives once it is painted.
function instrument() {
  /** @type {any} */
  const marks = { tasks: [], answers: [] };
  /** @type {any} */ (window).renderMarks = marks;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) marks.tasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: 'longtask' });

  const afterPaint = (/** @type {(now: number) => void} */ record) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => record(performance.now());
    channel.port2.postMessage(null);
  };

  const json = Response.prototype.json;
  Response.prototype.json = function () {
    const isList = this.url.endsWith('/api/transactions');
    return json.call(this).then((/** @type {unknown} */ value) => {
      if (!isList || !Array.isArray(value)) return value;
      const answer = { at: performance.now(), rows: value.length, shownMs: -1, completeMs: -1 };
      marks.answers.push(answer);
      const watch = () => {
        const described = [...document.querySelectorAll('[data-slot="card-description"]')].some((element) =>
          element.textContent?.startsWith(`${answer.rows} payment`),
        );
        const drawn = document.querySelectorAll('[data-slot="table-body"] tr').length;
        if (described && drawn > 0 && answer.shownMs < 0) {
          answer.shownMs = 0;
          afterPaint((now) => (answer.shownMs = now - answer.at));
        }
        if (described && drawn === answer.rows) {
          afterPaint((now) => (answer.completeMs = now - answer.at));
          return;
        }
        requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
      return value;
    });
  };
}

/** @param {import('playwright-core').Page} page */
const lastAnswer = (page) =>
  page.waitForFunction(
    () => {
      /** @type {any} */
      const marks = /** @type {any} */ (window).renderMarks;
      const answer = marks.answers.at(-1);
      if (answer === undefined || answer.completeMs <= 0) return false;
      const during = marks.tasks.filter(
        (/** @type {any} */ task) => task.start >= answer.at && task.start < answer.at + answer.completeMs,
      );
      return { ...answer, longest: Math.max(0, ...during.map((/** @type {any} */ task) => task.duration)) };
    },
    null,
    { timeout: 60_000 },
  );

/** @param {import('playwright-core').Page} page */
async function payOnce(page) {
  await page.getByPlaceholder('INV-2024-00847 or P-00847').fill('INV-2024-00847');
  await page.getByRole('button', { name: 'Search' }).click();
  // The click waits for the button, which is enabled once the invoice is found.
  await page.getByRole('button', { name: 'Record Payment' }).click();
}

const median = (/** @type {number[]} */ values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? (sorted[middle] ?? 0) : ((sorted[middle - 1] ?? 0) + (sorted[middle] ?? 0)) / 2;
};
const list = (/** @type {number[]} */ values) => values.map((t) => t.toFixed(1)).join(' ');
const report = (/** @type {string} */ name, /** @type {number[]} */ values) =>
  console.log(`frontend-render-bench: ${name} (ms): median ${median(values).toFixed(1)}; runs: ${list(values)}`);

const desk = await startDeskUnderTest();
const browser = await startBrowser({ width: 1280, height: 860 });
try {
  const page = await browser.context.newPage();
  await page.addInitScript(instrument);
  /** @type {Record<'shown' | 'complete' | 'longest' | 'refresh' | 'refreshLongest', number[]>} */
  const figures = { shown: [], complete: [], longest: [], refresh: [], refreshLongest: [] };
  for (let run = 0; run < RUNS; run += 1) {
    await controlStandIn(desk.serviceUrl, 'reset', { shift: ROWS, agent: AGENT, foreignEvery: 0 });
    await page.goto(desk.pageUrl);
    await page.getByLabel('Username').fill(AGENT);
    await page.getByLabel('Password').fill(PASSWORD);
    await page.getByRole('button', { name: 'Sign in as Collection Agent' }).click();
    const signedIn = /** @type {any} */ (await (await lastAnswer(page)).jsonValue());
    figures.shown.push(signedIn.shownMs);
    figures.complete.push(signedIn.completeMs);
    figures.longest.push(signedIn.longest);

    await payOnce(page);
    await page.waitForFunction((rows) => {
      const answer = /** @type {any} */ (window).renderMarks.answers.at(-1);
      return answer.rows === rows && answer.completeMs > 0;
    }, ROWS + 1);
    const refreshed = /** @type {any} */ (await (await lastAnswer(page)).jsonValue());
    figures.refresh.push(refreshed.completeMs);
    figures.refreshLongest.push(refreshed.longest);
  }
  report('answer to the list shown', figures.shown);
  report(`answer to all ${ROWS} rows drawn`, figures.complete);
  report('longest main-thread task while drawing', figures.longest);
  report(`refresh after a payment, answer to all ${ROWS + 1} rows drawn`, figures.refresh);
  report('longest main-thread task of that refresh', figures.refreshLongest);
  const figure = median(figures.shown);
  const verdict = figure < GOAL_MS ? 'goal met' : 'goal MISSED';
  console.log(
    `frontend-render-bench: shift list of ${ROWS} transactions shown ${figure.toFixed(1)} ms after its answer ` +
      `(median of ${RUNS}; goal < ${GOAL_MS} ms: ${verdict})`,
  );
} finally {
  await browser.close();
  await desk.close();
}
