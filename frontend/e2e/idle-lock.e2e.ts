// The desk left alone, in Chromium with the page's clock in the test's hands:
// fifteen minutes without a key press or pointer action sign the agent out
// with a note a screen reader announces, a machine that sleeps past the limit
// signs out at the key that wakes it, and either way the next sign-in finds
// the desk as it was, under a new token. The steps share one page and run in
// order.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import {
  card,
  emptyRegion,
  findInvoice,
  lookupField,
  openSignIn,
  regionHolds,
  signInToDesk,
  standIn,
  waitForText,
} from './desk-page';

const IDLE = 'Signed out after 15 minutes without activity. Sign in to go on.';
const MINUTE = 60_000;

let page: Page;
let closeBrowser: () => Promise<void>;

beforeAll(async () => {
  ({ page, close: closeBrowser } = await openSignIn(undefined, {}, (target) => target.clock.install()));
});
afterAll(async () => {
  await closeBrowser();
});

const pageNow = () => page.evaluate(() => Date.now());
const banner = () => page.getByRole('banner');

/** Expects every card as the first test left it. */
async function expectDeskAsLeft() {
  expect(await lookupField(page).inputValue()).toBe('INV-2024-00912');
  await card(page, 'Invoice Lookup').getByText('Kofi Boateng', { exact: true }).waitFor();
  expect(await page.getByLabel('Amount (GHS)').inputValue()).toBe('1234.50');
  expect(await page.getByLabel('Reference', { exact: true }).inputValue()).toBe('MM-IDLE');
  expect(await page.getByRole('button', { name: 'Mobile Money', exact: true }).getAttribute('data-variant')).toBe(
    'default',
  );
  expect(await page.getByLabel('Reprint by reference').inputValue()).toBe('TXN-404');
  await waitForText(page, 'No transaction with reference TXN-404');
}

/** The bearer tokens of the service calls since the stand-in was reset, in order. */
async function bearers(): Promise<string[]> {
  const { wire } = await standIn('requests');
  return wire
    .map((line) => JSON.parse(line) as { method: string; headers: Record<string, string | undefined> })
    .filter((request) => request.method !== 'OPTIONS')
    .map((request) => request.headers.authorization ?? '');
}

describe('the desk left alone', () => {
  it('signs out after 15 minutes without activity, with an announced note, and keeps the desk', async () => {
    await signInToDesk(page);
    await findInvoice(page, 'INV-2024-00912', 'Kofi Boateng');
    await page.getByRole('button', { name: 'Mobile Money', exact: true }).click();
    await page.getByLabel('Reference', { exact: true }).fill('MM-IDLE');
    await page.getByLabel('Reprint by reference').fill('TXN-404');
    await page.getByLabel('Reprint by reference').press('Enter');
    await waitForText(page, 'No transaction with reference TXN-404');

    // The clock stops just short of the limit, counted from that last key.
    await page.clock.pauseAt((await pageNow()) + 15 * MINUTE - 10_000);
    expect(await banner().count()).toBe(1);
    await page.clock.runFor(10_000);
    await page.getByLabel('Username').waitFor();
    expect(await banner().count()).toBe(0);
    const region = await emptyRegion(page.getByRole('status'));
    await page.clock.runFor(1_000);
    await regionHolds(page, region, IDLE);
    await page.clock.resume();

    const before = (await bearers()).length;
    await signInToDesk(page);
    await expectDeskAsLeft();
    const calls = await bearers();
    expect(calls.length).toBeGreaterThan(before);
    expect(calls[before]).not.toBe(calls[before - 1]);
  });

  it('signs out at the key that wakes a machine asleep past the limit, and types nothing with it', async () => {
    await lookupField(page).click();
    // Asleep: the wall clock moves on, the page's timers do not.
    await page.clock.setSystemTime((await pageNow()) + 40 * MINUTE);
    await page.keyboard.press('X');
    await page.getByLabel('Username').waitFor();
    await waitForText(page, IDLE);

    await signInToDesk(page);
    await expectDeskAsLeft();
  });
});
