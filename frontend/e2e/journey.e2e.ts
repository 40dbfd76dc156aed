// The whole shift of one agent in Chromium against the stand-in service:
// sign in, find invoices by number and by patient ID, take a payment on each
// channel, read and reprint receipts, watch the shift list and the badge, and
// sign out and in again. The steps share one page and run in order.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  findInvoice,
  lookupField,
  openSignIn,
  receiptBlock,
  receiptLines,
  recordButton,
  recordPayment,
  serviceRead,
  shiftRows,
  signIn,
  signInToDesk,
  standIn,
  waitForText,
} from './desk-page';

let page: Page;
let closeBrowser: () => Promise<void>;

beforeAll(async () => {
  ({ page, close: closeBrowser } = await openSignIn());
});
afterAll(async () => {
  await closeBrowser();
});

/** The local time of day the desk shows for a transaction the stand-in recorded. */
async function recordedTimes(): Promise<Map<string, string>> {
  const list = (await serviceRead('/api/transactions')) as {
    id: string;
    time: string;
  }[];
  const clock = new Intl.DateTimeFormat('en-GB', {
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
    timeZone: 'Africa/Accra',
  });
  return new Map(list.map((t) => [t.id, clock.format(new Date(t.time))]));
}

const badge = () => page.locator('header [data-slot="badge"]');

describe('an agent shift in the browser', () => {
  it('asks nothing of the service before sign-in and refuses a wrong password with one note', async () => {
    await signIn(page, 'e.kpodo', 'not-the-password');
    await waitForText(page, 'User name or password not recognised.');
    await signIn(page, 'nobody', 'zuvo-demo-2026');
    await waitForText(page, 'User name or password not recognised.');
    expect(await page.getByRole('button', { name: 'Sign in as Collection Agent' }).isEnabled()).toBe(true);
    expect((await standIn('requests')).requests).toEqual([]);
  });

  it('signs in and fetches the shift list once', async () => {
    // The card reads "0 payments" before the list arrives too, so wait for
    // the answer itself before reading the service's log.
    const listed = page.waitForResponse(
      (response) => response.request().method() === 'GET' && new URL(response.url()).pathname === '/api/transactions',
    );
    await signInToDesk(page);
    await listed;
    await waitForText(page, '0 payments collected by e.kpodo.');
    expect(await page.locator('header').textContent()).toContain('e.kpodo');
    expect(await badge().textContent()).toBe('Local server connected');
    expect((await standIn('requests')).requests).toEqual(['GET /api/transactions']);
  });

  it('finds an invoice by number and records a cash payment with an empty reference', async () => {
    await findInvoice(page, 'INV-2024-00847', 'Ama Mensah');
    await waitForText(page, 'GHS 150.00');
    expect(await page.getByLabel('Amount (GHS)').inputValue()).toBe('150.00');
    await recordPayment(page, 'Cash', '');

    const time = (await recordedTimes()).get('TXN-00001');
    expect(await receiptLines(page)).toEqual([
      '   ORVU COMMUNITY BANK',
      ' Hospital Collection Point',
      '==============================',
      'Receipt   : TXN-00001',
      'Invoice   : INV-2024-00847',
      'Patient   : Ama Mensah',
      'Patient ID: P-00847',
      'Service   : Outpatient consultation',
      '------------------------------',
      'Channel   : Cash',
      'Reference : —',
      'Amount    : GHS 150.00',
      '------------------------------',
      'Agent     : e.kpodo',
      `Time      : ${time}`,
      '==============================',
      '      PATIENT COPY',
    ]);
    expect(await lookupField(page).inputValue()).toBe('');
    expect(await page.getByLabel('Amount (GHS)').isDisabled()).toBe(true);
    await waitForText(page, '1 payment collected by e.kpodo.');
    const posted = (await standIn('requests')).requests.filter((r) => r.startsWith('POST'));
    expect(posted).toEqual([
      'POST /api/transactions {"invoiceId":"INV-2024-00847","channel":"cash","amount":150,"reference":"","agent":"e.kpodo"}',
    ]);
  });

  it('finds an invoice by patient ID and records a card payment', async () => {
    await findInvoice(page, 'P-00912', 'Kofi Boateng');
    await waitForText(page, 'GHS 1,234.50');
    expect(await page.getByLabel('Amount (GHS)').inputValue()).toBe('1234.50');
    await recordPayment(page, 'Card', 'POS-5531');
    const lines = await receiptLines(page);
    expect(lines.slice(3, 12)).toEqual([
      'Receipt   : TXN-00002',
      'Invoice   : INV-2024-00912',
      'Patient   : Kofi Boateng',
      'Patient ID: P-00912',
      'Service   : Laboratory — full blood count',
      '------------------------------',
      'Channel   : Card',
      'Reference : POS-5531',
      'Amount    : GHS 1,234.50',
    ]);
  });

  it('records a mobile money payment of an edited amount and lists all three', async () => {
    await findInvoice(page, 'INV-2024-00933', 'Yaa Asantewaa');
    await page.getByLabel('Amount (GHS)').fill(' 200.5 ');
    await recordPayment(page, 'Mobile Money', 'MM-0244-1');
    const lines = await receiptLines(page);
    expect(lines[9]).toBe('Channel   : Mobile Money');
    expect(lines[11]).toBe('Amount    : GHS 200.50');
    await waitForText(page, '3 payments collected by e.kpodo.');
    const times = await recordedTimes();
    expect(await shiftRows(page)).toEqual([
      [times.get('TXN-00003'), 'Yaa Asantewaa', 'Mobile Money', 'GHS 200.50', '✓ Synced'],
      [times.get('TXN-00002'), 'Kofi Boateng', 'Card', 'GHS 1,234.50', '✓ Synced'],
      [times.get('TXN-00001'), 'Ama Mensah', 'Cash', 'GHS 150.00', '✓ Synced'],
    ]);
    expect(await page.getByRole('button', { name: 'Mobile Money' }).getAttribute('data-variant')).toBe('default');
  });

  it('reprints an earlier receipt by reference and keeps it when a reference is unknown', async () => {
    await page.getByLabel('Reprint by reference').fill('TXN-00001');
    await page.getByLabel('Reprint by reference').press('Enter');
    await page.waitForFunction(() => document.querySelector('.receipt')?.textContent?.includes('TXN-00001'));
    expect(await page.getByLabel('Reprint by reference').inputValue()).toBe('');
    await page.getByLabel('Reprint by reference').fill('TXN-99999');
    await page.getByRole('button', { name: 'Reprint' }).click();
    await waitForText(page, 'No transaction with reference TXN-99999');
    expect((await receiptLines(page))[3]).toBe('Receipt   : TXN-00001');
    expect(await page.getByLabel('Reprint by reference').inputValue()).toBe('TXN-99999');
  });

  it('clears the receipt at a lookup and shows the service text when nothing matches', async () => {
    await lookupField(page).fill('  P-404 ');
    await lookupField(page).press('Enter');
    await waitForText(page, 'No invoice matches P-404');
    expect(await receiptBlock(page).count()).toBe(0);
    await waitForText(page, 'The last receipt issued on this shift appears here.');
    expect((await standIn('requests')).requests).toContain('GET /api/invoices/%20%20P-404%20');
  });

  it('records once when the button is pressed twice while the service is slow', async () => {
    await findInvoice(page, 'INV-2024-00847', 'Ama Mensah');
    await standIn('delay', { ms: 1500 });
    await recordButton(page).dblclick();
    await page.waitForFunction(() => document.querySelector('.receipt')?.textContent?.includes('TXN-00004'));
    await standIn('delay', { ms: 0 });
    const posts = (await standIn('requests')).requests.filter((r) => r.startsWith('POST'));
    expect(posts).toHaveLength(4);
    await waitForText(page, '4 payments collected by e.kpodo.');
  });

  it('turns the badge amber when the service stops answering, keeping the rows, and back on a lookup', async () => {
    await standIn('answering', { answering: false });
    await page.getByRole('button', { name: 'Sign out' }).click();
    await signInToDesk(page);
    await waitForText(page, 'Offline — queue pending');
    expect(await shiftRows(page)).toHaveLength(4);
    await waitForText(page, '4 payments collected by e.kpodo.');

    await findInvoiceFails(page, 'P-00912');
    expect(await badge().textContent()).toBe('Offline — queue pending');

    await standIn('answering', { answering: true });
    await findInvoice(page, 'P-00912', 'Kofi Boateng');
    await waitForText(page, 'Local server connected');
  });

  it('signs out to an empty form, refuses a name the authority does not know, and signs in to the desk as it was', async () => {
    await page.getByRole('button', { name: 'Sign out' }).click();
    expect(await page.getByLabel('Username').inputValue()).toBe('');
    expect(await page.getByLabel('Password').inputValue()).toBe('');
    await signIn(page, 'a.owusu', 'zuvo-demo-2026');
    await waitForText(page, 'User name or password not recognised.');
    await signInToDesk(page, 'e.kpodo');
    expect(await lookupField(page).inputValue()).toBe('P-00912');
    expect(await page.getByLabel('Amount (GHS)').inputValue()).toBe('1234.50');
    await waitForText(page, '4 payments collected by e.kpodo.');
  });
});

/** Searches while the service is gone; the lookup note shows the browser's own transport failure. */
async function findInvoiceFails(target: Page, query: string) {
  await lookupField(target).fill(query);
  await lookupField(target).press('Enter');
  await waitForText(target, 'Failed to fetch');
}
