// A shift of 2,000 payments in Chromium: the desk can be used while the list
// is still being drawn, every row of the agent's ends up in the table in the
// order the service lists them (newest first), and the list fetched after a
// payment shows the new row on top of all the others.
import type { Page } from 'playwright-core';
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

let page: Page;
let closeBrowser: () => Promise<void>;

beforeAll(async () => {
  ({ page, close: closeBrowser } = await openSignIn(undefined, { shift: SHIFT }));
});
afterAll(async () => {
  await closeBrowser();
});

/** The patient names of the demo agent's payments, as the stand-in lists them. */
async function listedPatients(): Promise<string[]> {
  const list = (await serviceRead('/api/transactions')) as {
    agent: string;
    patientName: string;
  }[];
  return list.filter((t) => t.agent === 'e.kpodo').map((t) => t.patientName);
}

const drawnRows = () => page.locator('[data-slot="table-body"] tr').count();

describe('a long shift in the browser', () => {
  it('looks up an invoice while the list is drawn, then lists every payment in order', async () => {
    const patients = await listedPatients();
    await signInToDesk(page);
    await findInvoice(page, 'P-00847', 'Ama Mensah');
    await waitForText(page, `${patients.length} payments collected by e.kpodo.`);
    await page.waitForFunction(
      (count) => document.querySelectorAll('[data-slot="table-body"] tr').length === count,
      patients.length,
    );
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
});
