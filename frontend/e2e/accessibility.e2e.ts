// The desk for an agent who works from the keyboard or with a screen reader,
// in Chromium: where the focus lands, what each field and group is called,
// which notes are announced (from live regions already on the page when the
// note arrives), and axe-core's verdict on the screens. The
// steps share one page and run in order.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seriousViolations } from './axe-check';
import {
  DEMO_USER,
  card,
  emptyRegion,
  findInvoice,
  openSignIn,
  recordButton,
  regionHolds,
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

const lookupByName = () => page.getByRole('textbox', { name: 'Invoice number or patient ID', exact: true });
const hasFocus = (target: ReturnType<Page['locator']>) => target.evaluate((node) => node === document.activeElement);

/** Tabs forward until `target` has the focus; fails after `limit` presses. */
async function tabTo(target: ReturnType<Page['locator']>, limit = 15) {
  for (let presses = 0; presses < limit; presses += 1) {
    if (await hasFocus(target)) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`no focus on the target after ${limit} presses of Tab`);
}

describe('the desk from the keyboard and through a screen reader', () => {
  it('shows the sign-in screen with no serious or critical violation', async () => {
    expect(await seriousViolations(page)).toEqual([]);
  });

  it('announces the sign-in note from a region that was on the page before it', async () => {
    const region = await emptyRegion(page.getByRole('status'));
    await signIn(page, DEMO_USER, 'not the password');
    await regionHolds(page, region, 'User name or password not recognised.');
    expect(await seriousViolations(page)).toEqual([]);
  });

  it('puts the focus in the lookup field after sign-in, under a name of its own', async () => {
    await signInToDesk(page);
    await waitForText(page, '0 payments collected by e.kpodo.');
    expect(await hasFocus(lookupByName())).toBe(true);
  });

  it('names the channel buttons as one group', async () => {
    const group = page.getByRole('group', { name: 'Channel', exact: true });
    expect(await group.getByRole('button').allTextContents()).toEqual(['Cash', 'Card', 'Mobile Money']);
  });

  it('announces the lookup note, the reprint note and the connection badge from regions there before them', async () => {
    const lookupRegion = await emptyRegion(card(page, 'Invoice Lookup').getByRole('status'));
    const reprintRegion = await emptyRegion(card(page, 'Receipt').getByRole('status'));
    await lookupByName().fill('P-404');
    await lookupByName().press('Enter');
    await regionHolds(page, lookupRegion, 'No invoice matches P-404');
    expect(await page.getByRole('status').filter({ hasText: 'No invoice matches P-404' }).count()).toBe(1);

    await page.getByLabel('Reprint by reference').fill('TXN-404');
    await page.getByLabel('Reprint by reference').press('Enter');
    await regionHolds(page, reprintRegion, 'No transaction with reference TXN-404');
    expect(await page.getByRole('status').filter({ hasText: 'No transaction with reference TXN-404' }).count()).toBe(1);

    expect(await page.locator('header').getByRole('status').textContent()).toBe('Local server connected');
  });

  it('after a payment recorded from the keyboard puts the focus back in the lookup field', async () => {
    await lookupByName().fill('P-00847');
    await lookupByName().press('Enter');
    await waitForText(page, 'GHS 150.00');
    await tabTo(recordButton(page));
    await page.keyboard.press('Enter');
    await page.locator('.receipt').waitFor();
    await waitForText(page, '1 payment collected by e.kpodo.');
    expect(await hasFocus(lookupByName())).toBe(true);
  });

  it('shows the desk after a payment with no serious or critical violation', async () => {
    expect(await seriousViolations(page)).toEqual([]);
  });

  it('after a payment that fails announces why and keeps the focus on the record button, to press again', async () => {
    await findInvoice(page, 'P-00912', 'Kofi Boateng');
    const region = await emptyRegion(card(page, 'Invoice Lookup').getByRole('status'));
    await standIn('answering', { answering: false });
    try {
      await recordButton(page).focus();
      await page.keyboard.press('Enter');
      await regionHolds(page, region, 'Failed to fetch');
      await page.waitForFunction(() => document.activeElement?.textContent === 'Record Payment', undefined, {
        timeout: 5_000,
      });
      expect(await recordButton(page).isEnabled()).toBe(true);
    } finally {
      await standIn('answering', { answering: true });
    }
  });
});
