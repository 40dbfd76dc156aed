// A shift of 2,000 payments in Chromium: the desk can be used while the list
// is still being drawn, every row of the agent's ends up in the table in the
// order the service lists them (newest first), and the list fetched after a
// payment shows the new row on top of all the others; every row, drawn on
// screen or not, is in the accessibility tree. Then a shift of 10,000, whose
// last row, far below the window and never drawn on screen, is in the page
// and found by the browser's find.
import type { CDPSession, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  card,
  findInvoice,
  openSignIn,
  recordPayment,
  serviceRead,
  shiftRows,
  signInToDesk,
  waitForText,
} from './desk-page';

const SHIFT = 2000;
const LONG_SHIFT = 10_000;

let page: Page;
let closeBrowser: () => Promise<void>;

/** A fresh page on the sign-in screen for the tests of the calling block, over the shift `data` describes. */
function pageOverShift(data: Parameters<typeof openSignIn>[1], browserOptions?: Parameters<typeof openSignIn>[3]) {
  beforeAll(async () => {
    ({ page, close: closeBrowser } = await openSignIn(undefined, data, undefined, browserOptions));
  });
  afterAll(async () => {
    await closeBrowser();
  });
}

/** The patient names of the demo agent's payments, as the stand-in lists them. */
async function listedPatients(): Promise<string[]> {
  const list = (await serviceRead('/api/transactions')) as {
    agent: string;
    patientName: string;
  }[];
  return list.filter((t) => t.agent === 'e.kpodo').map((t) => t.patientName);
}

const drawnRows = () => page.locator('[data-slot="table-body"] tr').count();
/** Waits until the table holds `count` rows, for at most `timeout` ms (DRAW_WAIT_MS unless given). */
const allDrawn = (count: number, timeout?: number) =>
  page.waitForFunction((rows) => document.querySelectorAll('[data-slot="table-body"] tr').length === rows, count, {
    polling: 500,
    timeout,
  });

/** The nodes of the page's accessibility tree, as the browser keeps it for a screen reader, that have `role`. */
async function axNodes(session: CDPSession, role: string, accessibleName?: string) {
  const { root } = await session.send('DOM.getDocument', { depth: 0 });
  const { nodes } = await session.send('Accessibility.queryAXTree', { nodeId: root.nodeId, role, accessibleName });
  return nodes.filter((node) => !node.ignored);
}

describe('a long shift in the browser', () => {
  // A browser that keeps its accessibility tree from the start, as it does
  // while a screen reader runs (and so draws a good deal slower).
  pageOverShift({ shift: SHIFT }, { accessibility: true });

  it('looks up an invoice while the list is drawn, then lists every payment in order', async () => {
    const patients = await listedPatients();
    await signInToDesk(page);
    await findInvoice(page, 'P-00847', 'Ama Mensah');
    await waitForText(page, `${patients.length} payments collected by e.kpodo.`);
    await allDrawn(patients.length);
    expect((await shiftRows(page)).map((cells) => cells[1])).toEqual(patients);
    expect(await card(page, 'Shift Transactions').getByText('✓ Synced').count()).toBe(patients.length);
  });

  it('shows a new payment on top of the drawn list at once', async () => {
    const before = await drawnRows();
    await recordPayment(page, 'Cash', '');
    await waitForText(page, `${before + 1} payments collected by e.kpodo.`);
    const rows = await shiftRows(page);
    expect(rows).toHaveLength(before + 1);
    expect(rows[0]!.slice(1)).toEqual(['Ama Mensah', 'Cash', 'GHS 150.00', '✓ Synced']);
  });

  it('keeps every row, on screen or off it, in the accessibility tree', async () => {
    const rows = await drawnRows();
    const last = page.locator('[data-slot="table-body"] tr').last();
    const time = await last.evaluate((row: HTMLTableRowElement) => row.cells[0]?.textContent ?? '');
    expect(await last.evaluate((row) => row.getBoundingClientRect().top > 10 * window.innerHeight)).toBe(true);
    const session = await page.context().newCDPSession(page);
    try {
      // The header row and every payment's row.
      expect(await axNodes(session, 'row')).toHaveLength(rows + 1);
      expect((await axNodes(session, 'cell', time)).length).toBeGreaterThan(0);
    } finally {
      await session.detach();
    }
  });
});

describe('a shift of 10,000 payments in the browser', () => {
  // Every payment the demo agent's, so that the last row is the 10,000th.
  pageOverShift({ shift: LONG_SHIFT, foreignEvery: 0 });

  it('keeps the last row, far off screen, in the page and in reach of find', async () => {
    await signInToDesk(page);
    await waitForText(page, `${LONG_SHIFT} payments collected by e.kpodo.`);
    await allDrawn(LONG_SHIFT);
    const last = page.locator('[data-slot="table-body"] tr').last();
    const time = await last.evaluate((row: HTMLTableRowElement) => row.cells[0]?.textContent ?? '');
    expect(await last.evaluate((row) => row.getBoundingClientRect().top > 10 * window.innerHeight)).toBe(true);

    // Searching back from the end of the page, find stops first in the last row.
    // (window.find works through every skipped block of the table first: on a
    // busy two-core machine that takes some 15 s of this test.)
    const found = await page.evaluate((text) => {
      const selection = window.getSelection()!;
      selection.selectAllChildren(document.body);
      selection.collapseToEnd();
      const hit = (window as unknown as { find: (...args: unknown[]) => boolean }).find(text, true, true);
      const rows = document.querySelectorAll('[data-slot="table-body"] tr');
      return hit && rows[rows.length - 1]!.contains(selection.anchorNode);
    }, time);
    expect(found).toBe(true);
  });
});
