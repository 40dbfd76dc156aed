// Patient names of 300 characters, as words and as one unbroken word, on the
// desk at the window's own size (1280×860): every box that shows the name
// keeps it inside its card, and what stands beside the name (the amount due,
// the shift table's Amount and Status) stays in view. Measured from element
// boxes in Chromium; a full-page picture of each desk lands in screenshots/.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seriousViolations } from './axe-check';
import {
  card,
  findInvoice,
  lookupField,
  openSignIn,
  receiptBlock,
  recordPayment,
  signInToDesk,
  waitForText,
} from './desk-page';

const SHOTS = path.join(path.dirname(fileURLToPath(import.meta.url)), 'screenshots');
const WINDOW = { width: 1280, height: 860 };
/** The smallest window the desk allows (1024 px wide) at 250% zoom. */
const ZOOMED = { width: 410, height: 700 };

/** The first `length` characters of `pattern` over and over. */
const nameOf = (pattern: string, length = 300) => pattern.repeat(Math.ceil(length / pattern.length)).slice(0, length);
// 37 characters a turn: the 300th is the last letter of "Nana", not a blank.
const WORDED = nameOf('Nana Akosua Serwaa Ofori-Atta Mensah ');
const UNBROKEN = nameOf('Oheneba');

/** How far, in px, `inner` sticks out of `outer` to the left or right (0 when it lies inside). */
async function overrun(inner: Locator, outer: Locator | { x: number; width: number }): Promise<number> {
  const a = await inner.boundingBox();
  const b = 'x' in outer ? outer : await outer.boundingBox();
  if (a === null || b === null) throw new Error('a measured element is not drawn');
  return Math.max(0, Math.round(b.x - a.x), Math.round(a.x + a.width - (b.x + b.width)));
}

/** How far the rendered text of an element runs past the element's own box, in px. */
function textOverrun(element: Locator): Promise<number> {
  return element.evaluate((node) => {
    const range = document.createRange();
    range.selectNodeContents(node);
    const text = range.getBoundingClientRect();
    const box = node.getBoundingClientRect();
    return Math.max(0, Math.round(box.left - text.left), Math.round(text.right - box.right));
  });
}

describe.each([
  ['worded', WORDED],
  ['unbroken', UNBROKEN],
])('a %s patient name of 300 characters', (kind, name) => {
  let page: Page;
  let closeBrowser: () => Promise<void>;
  const viewport = { x: 0, width: WINDOW.width };

  beforeAll(async () => {
    ({ page, close: closeBrowser } = await openSignIn(WINDOW, { shift: 4, patientName: name }));
    await signInToDesk(page);
    await waitForText(page, '4 payments collected by e.kpodo.');
  });
  afterAll(async () => {
    await closeBrowser();
  });

  /** A full-page picture of the desk as it stands, for a person to look at. */
  async function shoot(step: string) {
    await page.evaluate(() => document.fonts.ready);
    const size = page.viewportSize()!;
    const file = `long-name-${kind}-${step}-${size.width}x${size.height}.png`;
    await page.screenshot({ path: path.join(SHOTS, file), fullPage: true, animations: 'disabled', caret: 'hide' });
  }

  const lookup = () => card(page, 'Invoice Lookup');
  const receipt = () => card(page, 'Receipt');
  const shift = () => card(page, 'Shift Transactions');

  it('keeps a note that repeats a long query inside the lookup card', async () => {
    await lookupField(page).fill(name);
    await lookupField(page).press('Enter');
    const note = lookup().getByText(`No invoice matches ${name}`, { exact: true });
    await note.waitFor();
    expect(await overrun(note, lookup())).toBe(0);
    expect(await textOverrun(note)).toBe(0);
  });

  it('keeps the amount due inside the invoice box beside the name', async () => {
    await findInvoice(page, 'INV-2024-00847', name);
    const box = lookup().locator('.bg-slate-50');
    for (const part of [lookup().getByText(name, { exact: true }), lookup().getByText('Amount due')]) {
      expect(await overrun(part, box)).toBe(0);
      expect(await textOverrun(part)).toBe(0);
    }
    const due = lookup().getByText('GHS 150.00', { exact: true });
    expect(await overrun(due, box)).toBe(0);
    expect(await overrun(box, viewport)).toBe(0);
    expect((await due.boundingBox())!.height).toBeLessThan(32);
    await shoot('invoice');
  });

  it('keeps the shift table inside its card, with Amount and Status in view on every row', async () => {
    await recordPayment(page, 'Cash', '');
    await waitForText(page, '5 payments collected by e.kpodo.');
    const table = shift().locator('[data-slot="table"]');
    expect(await overrun(table, shift().locator('[data-slot="table-container"]'))).toBe(0);
    expect(await overrun(shift(), viewport)).toBe(0);
    const columns = shift().locator('th:nth-child(4), th:nth-child(5), td:nth-child(4), td:nth-child(5)');
    expect(await columns.count()).toBe(12);
    for (const cell of await columns.all()) expect(await overrun(cell, viewport)).toBe(0);
    // The whole name is in the cell, and none of it is cut off.
    const patient = shift().locator('td:nth-child(2)').first();
    expect(await patient.textContent()).toBe(name);
    expect(await patient.evaluate((cell) => cell.scrollWidth - cell.clientWidth)).toBe(0);
  });

  it('breaks every receipt line inside the receipt box, and a long reprint note inside its card', async () => {
    expect(await receiptBlock(page).textContent()).toContain(`Patient   : ${name}\n`);
    expect(await textOverrun(receiptBlock(page))).toBe(0);
    expect(await overrun(receiptBlock(page), receipt())).toBe(0);

    await page.getByLabel('Reprint by reference').fill(name);
    await page.getByLabel('Reprint by reference').press('Enter');
    const note = receipt().getByText(`No transaction with reference ${name}`, { exact: true });
    await note.waitFor();
    expect(await overrun(note, receipt())).toBe(0);
    expect(await textOverrun(note)).toBe(0);
  });

  it('shows no serious or critical accessibility violation', async () => {
    await shoot('receipt');
    expect(await seriousViolations(page)).toEqual([]);
  });

  it('on the smallest window zoomed to 250% lets the keyboard scroll the shift table', async () => {
    await page.setViewportSize(ZOOMED);
    const container = shift().locator('[data-slot="table-container"]');
    expect(await container.evaluate((box) => box.scrollWidth > box.clientWidth)).toBe(true);
    expect(await overrun(receiptBlock(page), receipt())).toBe(0);
    expect(await textOverrun(receiptBlock(page))).toBe(0);
    expect(await seriousViolations(page)).toEqual([]);
    // The table comes after the reprint button in the keyboard order.
    await page.getByRole('button', { name: 'Reprint' }).focus();
    await page.keyboard.press('Tab');
    expect(await container.evaluate((box) => box === document.activeElement)).toBe(true);
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(
      () => document.querySelector('[data-slot="table-container"]')!.scrollLeft > 0,
      undefined,
      { timeout: 5_000 },
    );
    await shoot('receipt');
  });
});
