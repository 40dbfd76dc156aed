// Steps an agent takes on the desk, written once for every journey.
import type { ElementHandle, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, inject } from 'vitest';
import { controlStandIn, readService, startBrowser, type StandInState } from './support/index.mjs';

/** The demo agent the stand-in authority lets in. */
export const DEMO_USER = 'e.kpodo';
export const DEMO_PASSWORD = 'zuvo-demo-2026';

type StandInAction = Parameters<typeof controlStandIn>[1];
type StandInBody = Parameters<typeof controlStandIn>[2];

export const standIn = (action: StandInAction, body?: StandInBody): Promise<StandInState> =>
  controlStandIn(inject('serviceUrl'), action, body);

/** Reads the stand-in service directly, with a token of the demo agent. */
export const serviceRead = (path: string): Promise<unknown> =>
  readService(inject('serviceUrl'), inject('tokenUrl'), path);

/**
 * A fresh browser on the sign-in screen, with the stand-in's data reset
 * (`data` sizes the shift and the like); `beforeLoad` readies the page before
 * the document loads (installs a clock, say).
 */
export async function openSignIn(
  viewport = { width: 1280, height: 860 },
  data: StandInBody = {},
  beforeLoad?: (page: Page) => Promise<void>,
  browserOptions: Parameters<typeof startBrowser>[1] = {},
) {
  await standIn('reset', data);
  const browser = await startBrowser(viewport, browserOptions);
  const page = await browser.context.newPage();
  await beforeLoad?.(page);
  await page.goto(inject('pageUrl'));
  await page.getByLabel('Username').waitFor();
  return { page, close: browser.close };
}

/** One page on the sign-in screen for the calling file's tests, opened before the first and closed after the last. */
export function pageForFile(): () => Page {
  let opened: Awaited<ReturnType<typeof openSignIn>> | undefined;
  beforeAll(async () => {
    opened = await openSignIn();
  });
  afterAll(async () => {
    await opened?.close();
  });
  return () => opened!.page;
}

export async function signIn(page: Page, userName = DEMO_USER, password = DEMO_PASSWORD) {
  await page.getByLabel('Username').fill(userName);
  await page.getByLabel('Password').fill(password);
  await page.getByRole('button', { name: 'Sign in as Collection Agent' }).click();
}

export async function signInToDesk(page: Page, userName = DEMO_USER) {
  await signIn(page, userName);
  await page.getByRole('heading', { level: 1, name: 'Orvu Community Bank' }).waitFor();
}

export const lookupField = (page: Page) => page.getByPlaceholder('INV-2024-00847 or P-00847');
export const recordButton = (page: Page) => page.getByRole('button', { name: 'Record Payment' });
export const receiptBlock = (page: Page) => page.locator('.receipt');

export const card = (page: Page, title: string) =>
  page.locator('[data-slot="card"]').filter({ has: page.locator('[data-slot="card-title"]', { hasText: title }) });

/** Searches and waits until the lookup card's invoice box shows the patient. */
export async function findInvoice(page: Page, query: string, patientName: string) {
  await lookupField(page).fill(query);
  await page.getByRole('button', { name: 'Search' }).click();
  await card(page, 'Invoice Lookup').getByText(patientName, { exact: true }).waitFor();
}

/** Picks the channel, sets the reference and records; waits for the receipt of the payment. */
export async function recordPayment(page: Page, channelLabel: string, reference: string) {
  await page.getByRole('button', { name: channelLabel, exact: true }).click();
  await page.getByLabel('Reference', { exact: true }).fill(reference);
  const before = (await receiptBlock(page).count()) > 0 ? await receiptBlock(page).textContent() : null;
  await recordButton(page).click();
  await page.waitForFunction((previous) => {
    const block = document.querySelector('.receipt');
    return block !== null && block.textContent !== previous;
  }, before);
}

/** The receipt block's text as lines, as the agent reads them. */
export async function receiptLines(page: Page): Promise<string[]> {
  return ((await receiptBlock(page).textContent()) ?? '').split('\n');
}

/** The rows of the shift table's body, cell texts trimmed. */
export async function shiftRows(page: Page): Promise<string[][]> {
  return page
    .locator('[data-slot="table-body"] tr')
    .evaluateAll((rows) =>
      rows.map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent?.trim() ?? '')),
    );
}

export async function waitForText(scope: Page | Locator, text: string) {
  await scope.getByText(text, { exact: true }).first().waitFor();
}

/**
 * The one live region `region` finds, checked to be on the page and empty
 * before its note arrives, and held as that very element.
 */
export async function emptyRegion(region: Locator): Promise<ElementHandle<Element>> {
  expect(await region.count()).toBe(1);
  const handle = (await region.elementHandle())!;
  expect(await handle.evaluate((node) => node.childNodes.length)).toBe(0);
  return handle;
}

/** Waits until the region held since before its note holds `note`, with nothing else in it live. */
export async function regionHolds(page: Page, region: ElementHandle<Element>, note: string) {
  await page.waitForFunction(({ node, text }) => node.isConnected && node.textContent === text, {
    node: region,
    text: note,
  });
  expect(await region.evaluate((node) => node.querySelectorAll('[role], [aria-live]').length)).toBe(0);
}
