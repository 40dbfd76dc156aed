#!/usr/bin/env node
// @ts-check
// How long the desk takes to draw a shift list of 2,000 transactions in
// Chromium, measured inside the page from the moment the list's JSON answer
// has been parsed to the first frame painted with every row in the table.
// The figure is the median of several fresh page loads; the goal is < 50 ms.
//
//   node frontend/bench/render-bench.mjs [runs]     (make frontend-render-bench)
import { controlStandIn, startBrowser, startDeskUnderTest } from '../e2e/support/index.mjs';

/* global process, console -- this script runs under node */
/* global window, document, performance, Response, MutationObserver, requestAnimationFrame, MessageChannel -- instrument() runs inside the page */

const ROWS = 2000;
const RUNS = Math.max(1, Math.min(50, Number(process.argv[2] ?? 7) || 7));
const GOAL_MS = 50;
const AGENT = 'e.kpodo';
const PASSWORD = 'zuvo-demo-2026';

// Runs in the page before its script. It marks when apiRequest's parse of the
// list answer finishes, waits for the table body to hold every row, and
// takes the time once the frame that shows them has been painted (a message
// posted from requestAnimationFrame runs after that frame).
function instrument(/** @type {number} */ rows) {
  const json = Response.prototype.json;
  Response.prototype.json = function () {
    const isList = this.url.endsWith('/api/transactions');
    return json.call(this).then((/** @type {unknown} */ value) => {
      if (!isList) return value;
      const answered = performance.now();
      const observer = new MutationObserver(() => {
        if (document.querySelectorAll('[data-slot="table-body"] tr').length !== rows) return;
        observer.disconnect();
        /** @type {any} */ (window).commitMs = performance.now() - answered;
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => {
            /** @type {any} */ (window).renderMs = performance.now() - answered;
          };
          channel.port2.postMessage(null);
        });
      });
      observer.observe(document.body, { childList: true, subtree: true });
      return value;
    });
  };
}

// The same number of rows as plain HTML, inserted at once with no script or
// stylesheet of the desk: what this machine's Chromium needs to lay out and
// paint such a table at all, printed beside the desk's figure for scale.
function drawPlainTable(/** @type {number} */ rows) {
  return new Promise((resolve) => {
    const host = document.createElement('div');
    document.body.append(host);
    const row =
      '<tr><td>09:05:07</td><td>Ama Mensah</td><td>Mobile Money</td><td>GHS 1,234.50</td><td>✓ Synced</td></tr>';
    const started = performance.now();
    host.innerHTML = `<table><tbody>${row.repeat(rows)}</tbody></table>`;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        const elapsed = performance.now() - started;
        host.remove();
        resolve(elapsed);
      };
      channel.port2.postMessage(null);
    });
  });
}

const median = (/** @type {number[]} */ values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? (sorted[middle] ?? 0) : ((sorted[middle - 1] ?? 0) + (sorted[middle] ?? 0)) / 2;
};

const desk = await startDeskUnderTest();
const browser = await startBrowser({ width: 1280, height: 860 });
try {
  await controlStandIn(desk.serviceUrl, 'reset', { shift: ROWS, agent: AGENT, foreignEvery: 0 });
  const page = await browser.context.newPage();
  await page.addInitScript(instrument, ROWS);
  /** @type {number[]} */
  const times = [];
  /** @type {number[]} */
  const commits = [];
  for (let run = 0; run < RUNS; run += 1) {
    await page.goto(desk.pageUrl);
    await page.getByLabel('Username').fill(AGENT);
    await page.getByLabel('Password').fill(PASSWORD);
    await page.getByRole('button', { name: 'Sign in as Collection Agent' }).click();
    await page.waitForFunction(() => typeof (/** @type {any} */ (window).renderMs) === 'number', null, {
      timeout: 60_000,
    });
    times.push(await page.evaluate(() => /** @type {any} */ (window).renderMs));
    commits.push(await page.evaluate(() => /** @type {any} */ (window).commitMs));
  }
  /** @type {number[]} */
  const baseline = [];
  for (let run = 0; run < RUNS; run += 1)
    baseline.push(/** @type {number} */ (await page.evaluate(drawPlainTable, ROWS)));
  const figure = median(times);
  const verdict = figure < GOAL_MS ? 'goal met' : 'goal MISSED';
  const list = (/** @type {number[]} */ values) => values.map((t) => t.toFixed(1)).join(' ');
  console.log(`frontend-render-bench: runs (ms): ${list(times)}`);
  console.log(
    `frontend-render-bench: answer to rows in the DOM (ms): ${list(commits)} median ${median(commits).toFixed(1)}`,
  );
  console.log(
    `frontend-render-bench: for scale, a plain HTML table of ${ROWS} rows without the desk's script: ` +
      `${median(baseline).toFixed(1)} ms (runs: ${list(baseline)})`,
  );
  console.log(
    `frontend-render-bench: shift list of ${ROWS} transactions drawn in ${figure.toFixed(1)} ms ` +
      `(median of ${RUNS}; goal < ${GOAL_MS} ms: ${verdict})`,
  );
} finally {
  await browser.close();
  await desk.close();
}
