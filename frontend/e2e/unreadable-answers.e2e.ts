// Answers the desk cannot read, in Chromium against the Collections service
// behind a fault proxy that rewrites what reaches the browser: an invoice, a
// payment, a receipt or a shift list of the wrong shape is a failed call, the
// desk stays up, nothing reads "undefined" or "NaN", and a payment whose answer
// was unreadable is recorded once when the agent presses again. Each journey
// starts from a fresh page and sign-in.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { card, lookupField, receiptBlock, receiptLines, recordButton, shiftRows, signIn } from './desk-page';
import { type DeskBehindFaultProxy, demoBearer, startBrowser, startDeskBehindFaultProxy } from './support/index.mjs';

const PAYMENT_UNREADABLE =
  "The payment's receipt could not be read. Press Record Payment again to fetch it; the payment is not recorded twice.";
const RECEIPT_UNREADABLE = 'The receipt the service sent could not be read.';
// Every wait names its limit: a sign-in derives a slow key, and the machine is shared.
const SEEN = { timeout: 20_000 };

let desk: DeskBehindFaultProxy;
let page: Page;
let closeBrowser: () => Promise<void>;
let pageErrors: string[] = [];

beforeAll(async () => {
  desk = await startDeskBehindFaultProxy();
  if (!desk.realService)
    console.warn('unreadable-answers journey: no zuvo-collections build found, using the stand-in');
  const browser = await startBrowser();
  closeBrowser = browser.close;
  page = await browser.context.newPage();
  // Uncaught throws and unhandled rejections in the page both land here.
  page.on('pageerror', (error) => pageErrors.push(error.message));
});
afterAll(async () => {
  await closeBrowser?.();
  await desk?.close();
});
beforeEach(async () => {
  desk.proxy.rewriteAnswers(null);
  pageErrors = [];
  await page.goto(desk.pageUrl);
  await signInToDesk();
});
afterEach(() => {
  desk.proxy.rewriteAnswers(null);
  expect(pageErrors).toEqual([]);
});

type Json = Record<string, unknown>;

/** Hands the browser `body(original)` for every answer to `method path`; other answers pass. */
function rewrite(method: string, path: string, body: (original: unknown) => unknown) {
  desk.proxy.rewriteAnswers((request, text) => {
    if (request.method !== method || request.path !== path) return undefined;
    const replaced = body(JSON.parse(text));
    return typeof replaced === 'string' ? replaced : JSON.stringify(replaced);
  });
}

/** A JSON text of `value` whose `amount` is written as `amount`, which JSON.stringify cannot write. */
const withAmountText = (value: Json, amount: string) =>
  JSON.stringify(value).replace(/"amount":[^,}]+/, `"amount":${amount}`);

/** Calls the service directly, as the demo agent. */
async function serviceJson<T>(
  path: string,
  init: { method?: string; headers?: Record<string, string>; body?: string } = {},
): Promise<T> {
  const headers = { ...init.headers, Authorization: await demoBearer(desk.tokenUrl) };
  return (await (await fetch(`${desk.serviceUrl}${path}`, { ...init, headers })).json()) as T;
}

// The desk pays one invoice and the tests pay another behind its back, in
// small amounts so that neither runs out of balance on the real service.
const TARGET = 'INV-2024-00912';
const PAID_DIRECTLY = 'INV-2024-00933';

/** A payment recorded on the service directly, not through the desk. */
function paymentOnService(reference: string) {
  return serviceJson<Json & { id: string }>('/api/transactions', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Idempotency-Key': crypto.randomUUID() },
    body: JSON.stringify({ invoiceId: PAID_DIRECTLY, channel: 'cash', amount: 0.05, reference, agent: 'e.kpodo' }),
  });
}
const note = () => card(page, 'Invoice Lookup').locator('p.text-sm');
const badge = () => page.locator('header [data-slot="badge"]');
const amountField = () => page.getByLabel('Amount (GHS)');
const referenceField = () => page.getByLabel('Reference', { exact: true });
const reprintField = () => page.getByLabel('Reprint by reference');
const isPath = (method: string, path: string) => (response: { request(): { method(): string }; url(): string }) =>
  response.request().method() === method && new URL(response.url()).pathname === path;

/** How many list answers `scope` has read to their end, as its resource timing records them. */
const listAnswersEnded = () =>
  performance
    .getEntriesByType('resource')
    .filter(
      (entry) =>
        new URL(entry.name).pathname === '/api/transactions' && (entry as PerformanceResourceTiming).responseEnd > 0,
    ).length;

/**
 * How many list answers the desk has read to their end: its list reader's
 * worker fetches the list, and the page itself does until that worker runs.
 */
const listsRead = async () => {
  let read = await page.evaluate(listAnswersEnded);
  for (const worker of page.workers()) read += await worker.evaluate(listAnswersEnded);
  return read;
};

async function signInToDesk() {
  // The desk reads the list from the answer's stream, which Chromium's
  // protocol does not always report as finished: the timing entry of the
  // page or its worker for the answer says when its body has arrived in full.
  const before = await listsRead();
  await page.getByLabel('Username').waitFor(SEEN);
  await signIn(page);
  await page.getByRole('heading', { level: 1, name: 'Orvu Community Bank' }).waitFor(SEEN);
  const limit = Date.now() + SEEN.timeout;
  while ((await listsRead()) <= before) {
    if (Date.now() > limit) throw new Error('the desk read no list answer after signing in');
    await page.waitForTimeout(50);
  }
  await settle();
}

async function signInAgain() {
  await page.getByRole('button', { name: 'Sign out' }).click();
  await signInToDesk();
}

async function search(query: string) {
  await lookupField(page).fill(query);
  await page.getByRole('button', { name: 'Search' }).click();
}

/** Searches for the target invoice as the service has it; resolves once its box shows. */
async function findTarget() {
  await search(TARGET);
  await page.getByText('Amount due', { exact: true }).waitFor(SEEN);
}

async function noteReads(text: string) {
  await note().getByText(text, { exact: true }).waitFor(SEEN);
}

/** Lets whatever the page does with an answer that has just arrived happen before the desk is read. */
async function settle() {
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
}

/**
 * The shift table's rows once all are drawn: the table adds rows over a few
 * frames after the desk opens, up to the count its description gives.
 */
async function shiftTable(): Promise<string[][]> {
  await page.waitForFunction(
    () => {
      const card = [...document.querySelectorAll('[data-slot="card"]')].find((candidate) =>
        candidate.querySelector('[data-slot="card-title"]')?.textContent?.includes('Shift Transactions'),
      );
      const count = Number.parseInt(card?.querySelector('[data-slot="card-description"]')?.textContent ?? '', 10);
      return card?.querySelectorAll('[data-slot="table-body"] tr').length === Math.max(count, 1);
    },
    undefined,
    SEEN,
  );
  return shiftRows(page);
}

/** Nothing on the page reads as a value the desk failed to format. */
async function noRawValues() {
  const text = (await page.locator('body').textContent()) ?? '';
  expect(text).not.toMatch(/undefined|NaN|\[object Object\]|Infinity|∞/);
}

describe('answers the desk cannot read', () => {
  it.each<[string, (invoice: Json) => unknown]>([
    ['a patient name that is an object', (invoice) => ({ ...invoice, patientName: { first: 'Kofi' } })],
    ['a status that is a list', (invoice) => ({ ...invoice, status: ['Unpaid'] })],
    ['an amount too large for a number', (invoice) => withAmountText(invoice, '1e400')],
    ['an id that is a number', (invoice) => ({ ...invoice, id: 912 })],
    ['a list of invoices', (invoice) => [invoice]],
  ])('counts an invoice with %s as no invoice found and keeps the desk up', async (_what, body) => {
    await reprintField().fill('TXN-KEEP');
    rewrite('GET', `/api/invoices/${TARGET}`, (original) => body(original as Json));
    await search(TARGET);
    await noteReads(`No invoice found for ${TARGET}`);
    expect(await card(page, 'Invoice Lookup').getByText('Amount due').count()).toBe(0);
    expect(await amountField().inputValue()).toBe('');
    expect(await reprintField().inputValue()).toBe('TXN-KEEP');
    await noRawValues();
  });

  it.each<[string, (transaction: Json) => unknown]>([
    ['null', () => null],
    ['an empty object', () => ({})],
    ['only an id', (transaction) => ({ id: transaction.id })],
    ['an amount that is text', (transaction) => ({ ...transaction, amount: '12.50' })],
    ['a channel outside the three', (transaction) => ({ ...transaction, channel: 'bank' })],
    ['a time in seconds', (transaction) => ({ ...transaction, time: Math.floor(Date.now() / 1000) })],
    ['a list', (transaction) => [transaction]],
  ])(
    'fails a payment answered with %s, keeps the desk, and records it once when pressed again',
    async (_what, body) => {
      await findTarget();
      const patient = (await serviceJson<{ patientName: string }>(`/api/invoices/${TARGET}`)).patientName;
      const reference = `POS-${crypto.randomUUID()}`;
      await amountField().fill('0.25');
      await page.getByRole('button', { name: 'Card', exact: true }).click();
      await referenceField().fill(reference);

      rewrite('POST', '/api/transactions', (original) => body(original as Json));
      const posted = page.waitForResponse(isPath('POST', '/api/transactions'), SEEN);
      await recordButton(page).click();
      await (await posted).finished();
      await noteReads(PAYMENT_UNREADABLE);
      await settle();
      expect(await card(page, 'Invoice Lookup').getByText(patient, { exact: true }).count()).toBe(1);
      expect(await amountField().inputValue()).toBe('0.25');
      expect(await referenceField().inputValue()).toBe(reference);
      expect(await receiptBlock(page).count()).toBe(0);
      expect(await recordButton(page).isEnabled()).toBe(true);
      await noRawValues();

      desk.proxy.rewriteAnswers(null);
      await recordButton(page).click();
      await receiptBlock(page).waitFor(SEEN);
      const listed = await serviceJson<Array<{ id: string; reference: string }>>('/api/transactions');
      const recorded = listed.filter((t) => t.reference === reference);
      expect(recorded).toHaveLength(1);
      const lines = await receiptLines(page);
      expect(lines[3]).toBe(`Receipt   : ${recorded[0]!.id}`);
      expect(lines).toContain('Amount    : GHS 0.25');
      await noRawValues();
    },
  );

  it.each<[string, (transaction: Json) => unknown]>([
    ['no channel', ({ channel: _channel, ...rest }) => rest],
    ['a null time', (transaction) => ({ ...transaction, time: null })],
    ['a time in seconds', (transaction) => ({ ...transaction, time: Math.floor(Date.now() / 1000) })],
    ['a date without a time of day', (transaction) => ({ ...transaction, time: '2026-03-02' })],
    ['a nested object for the patient', (transaction) => ({ ...transaction, patientName: { name: 'x' } })],
    ['an amount too large for a number', (transaction) => withAmountText(transaction, '-1e999')],
  ])('fails a reprint answered with %s and keeps the receipt on the panel', async (_what, body) => {
    const earlier = await paymentOnService('REPRINT-EARLIER');
    const asked = await paymentOnService('REPRINT-ASKED');
    await reprintField().fill(earlier.id);
    await reprintField().press('Enter');
    await receiptBlock(page).waitFor(SEEN);
    const shown = await receiptLines(page);

    rewrite('GET', `/api/transactions/${asked.id}`, (original) => body(original as Json));
    await reprintField().fill(asked.id);
    await reprintField().press('Enter');
    await card(page, 'Receipt').getByText(RECEIPT_UNREADABLE, { exact: true }).waitFor(SEEN);
    expect(await receiptLines(page)).toEqual(shown);
    expect(await reprintField().inputValue()).toBe(asked.id);
    await noRawValues();
  });

  it.each<[string, (list: Json[]) => unknown]>([
    ['a null element', (list) => [...list, null]],
    [
      'an element of another agent timed in seconds',
      (list) => [...list, { ...list[0], id: 'X-1', agent: 'x', time: 1767000000 }],
    ],
    ['an element without a channel', (list) => list.map(({ channel: _channel, ...rest }) => rest)],
    ['two rows under one id', (list) => [...list, ...list]],
    ['a list nested in an object', (list) => ({ transactions: list })],
  ])('fails a shift refresh whose list holds %s, keeping the rows', async (_what, body) => {
    await paymentOnService('LISTED');
    await signInAgain();
    const rows = await shiftTable();
    expect(rows.length).toBeGreaterThan(0);
    await badge().getByText('Local server connected', { exact: true }).waitFor(SEEN);

    rewrite('GET', '/api/transactions', (original) => body(original as Json[]));
    await signInAgain();
    await badge().getByText('Offline — queue pending', { exact: true }).waitFor(SEEN);
    expect(await shiftTable()).toEqual(rows);
    await noRawValues();
  });
});

describe('amounts', () => {
  it('keeps Record Payment disabled for amounts that are no finite number', async () => {
    await findTarget();
    for (const amount of ['Infinity', '1e400', '-Infinity', ' +Infinity ']) {
      await amountField().fill(amount);
      expect(await recordButton(page).isDisabled(), amount).toBe(true);
    }
    await amountField().fill('1e2');
    expect(await recordButton(page).isEnabled()).toBe(true);
  });

  it.each([
    [1.005, 'GHS 1.01', '1.01'],
    [2.675, 'GHS 2.68', '2.68'],
    [1234567.125, 'GHS 1,234,567.13', '1234567.13'],
  ])('prefills an amount due of %d with the figure the box shows', async (amount, shown, prefill) => {
    rewrite('GET', `/api/invoices/${TARGET}`, (original) => ({ ...(original as Json), amount }));
    await search(TARGET);
    await card(page, 'Invoice Lookup').getByText(shown, { exact: true }).waitFor(SEEN);
    expect(await amountField().inputValue()).toBe(prefill);
  });
});

describe('the hold on Record Payment', () => {
  it('belongs to the sign-in that pressed, and that press answering late leaves the next sign-in alone', async () => {
    await findTarget();
    await amountField().fill('0.03');
    await referenceField().fill('HELD-1');
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    let reached!: () => void;
    const atProxy = new Promise<void>((resolve) => (reached = resolve));
    desk.proxy.rewriteAnswers(async (request) => {
      if (request.method !== 'POST') return undefined;
      reached();
      await released;
      return undefined;
    });
    let receiptCard: string | null;
    let late: ReturnType<Page['waitForResponse']>;
    try {
      await recordButton(page).click();
      await atProxy;
      expect(await recordButton(page).isDisabled()).toBe(true);

      await signInAgain();
      expect(await recordButton(page).isEnabled()).toBe(true);
      receiptCard = await card(page, 'Receipt').textContent();
      late = page.waitForResponse(isPath('POST', '/api/transactions'), SEEN);
    } finally {
      // Never leave the proxy holding an answer, whatever failed above.
      release();
    }
    await (await late).finished();
    await settle();
    expect(await card(page, 'Receipt').textContent()).toBe(receiptCard);
    expect(await amountField().inputValue()).toBe('0.03');
    expect(await referenceField().inputValue()).toBe('HELD-1');
    expect(await page.getByText('Amount due', { exact: true }).count()).toBe(1);
    expect(await note().count()).toBe(0);
    expect(await recordButton(page).isEnabled()).toBe(true);
  });
});
