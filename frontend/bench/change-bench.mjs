#!/usr/bin/env node
// @ts-check
// What one change of a drawn 10,000-row shift table costs the browser's
// style and layout: a block of one row put on top of the table, as a new
// payment is, and an empty block, each followed by a forced layout. Chromium's
// own counts (RecalcStyleDuration, LayoutDuration) around each change; the
// median of 9 changes on one page load. A selector or layout that makes every
// change look through the whole table shows here as tens of milliseconds.
//
//   node frontend/bench/change-bench.mjs
import { controlStandIn, startBrowser, startDeskUnderTest } from '../e2e/support/index.mjs';

/* global console -- this script runs under node */
/* global document -- the changes run inside the page */

const ROWS = 10000;
const CHANGES = 9;

const median = (/** @type {number[]} */ values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;

const desk = await startDeskUnderTest();
const browser = await startBrowser({ width: 1280, height: 860 });
try {
  const page = await browser.context.newPage();
  await controlStandIn(desk.serviceUrl, 'reset', { shift: ROWS, agent: 'e.kpodo', foreignEvery: 0 });
  await page.goto(desk.pageUrl);
  await page.getByLabel('Username').fill('e.kpodo');
  await page.getByLabel('Password').fill('zuvo-demo-2026');
  await page.getByRole('button', { name: 'Sign in as Collection Agent' }).click();
  await page.waitForFunction((rows) => document.querySelectorAll('[data-slot="table-body"] tr').length >= rows, ROWS, {
    timeout: 60_000,
    polling: 500,
  });
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable', { timeDomain: 'threadTicks' });
  const metrics = async () =>
    Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value * 1000]));

  for (const withRow of [true, false]) {
    /** @type {{ style: number[], layout: number[] }} */
    const spent = { style: [], layout: [] };
    for (let change = 0; change < CHANGES; change += 1) {
      await page.evaluate(() => document.body.offsetHeight);
      const before = await metrics();
      await page.evaluate((row) => {
        const table = /** @type {HTMLTableElement} */ (document.querySelector('table'));
        const drawn = /** @type {HTMLTableSectionElement} */ (table.querySelector('tbody[data-slot="table-body"]'));
        const block = /** @type {HTMLTableSectionElement} */ (drawn.cloneNode(false));
        if (row) block.append(/** @type {Node} */ (drawn.rows[0]?.cloneNode(true)));
        table.insertBefore(block, table.tHead?.nextSibling ?? null);
        void document.body.offsetHeight;
      }, withRow);
      const after = await metrics();
      spent.style.push((after.RecalcStyleDuration ?? 0) - (before.RecalcStyleDuration ?? 0));
      spent.layout.push((after.LayoutDuration ?? 0) - (before.LayoutDuration ?? 0));
    }
    console.log(
      `change-bench: ${withRow ? 'a block of one row' : 'an empty block'} put on top of ${ROWS} rows: ` +
        `style ${median(spent.style).toFixed(1)} ms, layout ${median(spent.layout).toFixed(1)} ms (medians of ${CHANGES})`,
    );
  }
} finally {
  await browser.close();
  await desk.close();
}
