// A payment whose answer is lost on the way back, in Chromium against the
// real Collections service behind a fault proxy: the service records the
// payment, the connection breaks before the desk sees the answer, the agent
// sees the failure and presses Record Payment again, and the desk ends with
// one payment and its receipt.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { findInvoice, receiptBlock, receiptLines, recordButton, signInToDesk, waitForText } from './desk-page';
import { type DeskBehindFaultProxy, readService, startBrowser, startDeskBehindFaultProxy } from './support/index.mjs';

let desk: DeskBehindFaultProxy;
let page: Page;
let closeBrowser: () => Promise<void>;

beforeAll(async () => {
  desk = await startDeskBehindFaultProxy();
  if (!desk.realService) console.warn('lost-answer journey: no zuvo-collections build found, using the stand-in');
  const browser = await startBrowser();
  closeBrowser = browser.close;
  page = await browser.context.newPage();
  await page.goto(desk.pageUrl);
  await page.getByLabel('Username').waitFor();
});
afterAll(async () => {
  await closeBrowser?.();
  await desk?.close();
});

interface Listed {
  id: string;
  invoiceId: string;
  reference: string;
}

/** The service's own list of the payments on one invoice, asked directly, not through the proxy. */
async function paymentsOn(invoiceId: string): Promise<Listed[]> {
  const list = (await readService(desk.serviceUrl, desk.tokenUrl, '/api/transactions')) as Listed[];
  return list.filter((t) => t.invoiceId === invoiceId);
}

async function invoiceOnService(id: string) {
  return (await readService(desk.serviceUrl, desk.tokenUrl, `/api/invoices/${id}`)) as {
    id: string;
    patientName: string;
  };
}

/** Waits until the receipt block names the transaction `id`. */
async function receiptNames(id: string) {
  await page.waitForFunction(
    (reference) => document.querySelector('.receipt')?.textContent?.includes(`Receipt   : ${reference}`),
    id,
  );
}

describe('a payment whose answer is lost', () => {
  it('is recorded once when the agent presses again after the failure, and its receipt is shown', async () => {
    await signInToDesk(page);
    const invoice = await invoiceOnService('INV-2024-00847');
    await findInvoice(page, invoice.id, invoice.patientName);
    await page.getByRole('button', { name: 'Mobile Money', exact: true }).click();
    await page.getByLabel('Amount (GHS)').fill('20');
    await page.getByLabel('Reference', { exact: true }).fill('MM-LOST-1');

    desk.proxy.loseAnswers(true);
    await recordButton(page).click();
    await waitForText(page, 'Failed to fetch');
    // The service did record it; only the answer was lost.
    expect(await paymentsOn(invoice.id)).toHaveLength(1);
    expect(await receiptBlock(page).count()).toBe(0);
    expect(desk.proxy.stats().answersLost).toBeGreaterThan(0);

    desk.proxy.loseAnswers(false);
    await recordButton(page).click();
    const [payment] = await paymentsOn(invoice.id);
    await receiptNames(payment!.id);
    expect(await paymentsOn(invoice.id)).toHaveLength(1);
    expect(desk.proxy.stats().paymentsForwarded).toBeGreaterThanOrEqual(2);
    const lines = await receiptLines(page);
    expect(lines).toContain('Channel   : Mobile Money');
    expect(lines).toContain('Reference : MM-LOST-1');
    await waitForText(page, '1 payment collected by e.kpodo.');
  });

  // The same invoice, channel, amount and reference again after a success is
  // a second payment, sent under a new key.
  it('records an identical payment after the receipt as a new one', async () => {
    const invoice = await invoiceOnService('INV-2024-00847');
    await findInvoice(page, invoice.id, invoice.patientName);
    await page.getByLabel('Amount (GHS)').fill('20');
    await page.getByLabel('Reference', { exact: true }).fill('MM-LOST-1');
    await recordButton(page).click();
    await waitForText(page, '2 payments collected by e.kpodo.');
    const payments = await paymentsOn(invoice.id);
    expect(payments).toHaveLength(2);
    await receiptNames(payments[0]!.id);
  });
});
