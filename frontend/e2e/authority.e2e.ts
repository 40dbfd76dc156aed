// The desk, the real Collections service and the real token authority
// together in Chromium: the demo authority (Glewlwyd from Debian's packages)
// signs the agent in, the service accepts only its tokens, and the desk
// carries them. An agent signs in, takes a payment and sees its receipt and
// its shift row; the authority's refusal reaches the sign-in screen; a token
// taken from the desk books nothing under another agent's name; and the desk
// renews its short-lived token at the authority without asking the agent.
import type { Page, Request } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  DEMO_PASSWORD,
  DEMO_USER,
  findInvoice,
  receiptLines,
  recordPayment,
  shiftRows,
  signIn,
  signInToDesk,
  waitForText,
} from './desk-page';
import {
  authorityAvailable,
  collectionsBinary,
  demoBearer,
  type DeskWithAuthority,
  startBrowser,
  startDeskWithAuthority,
} from './support/index.mjs';

const binary = collectionsBinary();
const INVOICE = 'INV-2024-00847';
const PATIENT = 'Zainab Owusu';
// The authority's access tokens live this long here, so that the desk renews
// its token 10 s after it signs in (a minute before the token expires).
const TOKEN_SECONDS = 70;
const ENDED_NOTE = 'Your sign-in has ended. Sign in again to continue.';

let desk: DeskWithAuthority;
let page: Page;
let closeBrowser: () => Promise<void>;
const requests: Request[] = [];

/** A token of the demo agent, straight from the authority, as the desk would get one. */
const demoToken = async () => (await demoBearer(desk.tokenUrl, 'zuvo-collections')).slice('Bearer '.length);

async function callService(path: string, token: string | null, body?: unknown) {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (token !== null) headers.Authorization = `Bearer ${token}`;
  const answer = await fetch(`${desk.serviceUrl}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(10_000),
  });
  return { status: answer.status, body: (await answer.json()) as Record<string, unknown> };
}

describe.skipIf(binary === null || !authorityAvailable())('the desk with the real token authority', () => {
  beforeAll(async () => {
    desk = await startDeskWithAuthority(binary!, { tokenSeconds: TOKEN_SECONDS });
    const browser = await startBrowser();
    closeBrowser = browser.close;
    page = await browser.context.newPage();
    page.on('request', (request) => requests.push(request));
    await page.goto(desk.pageUrl);
    await page.getByLabel('Username').waitFor();
  });
  afterAll(async () => {
    await closeBrowser?.();
    await desk?.close();
  });

  it("shows the authority's refusal of a wrong password and asks the service nothing", async () => {
    await signIn(page, DEMO_USER, 'not-the-password');
    await waitForText(page, 'User name or password not recognised.');
    expect(requests.filter((r) => r.url().startsWith(desk.serviceUrl))).toEqual([]);
  });

  it('signs in, records a payment, shows its receipt and lists it on the shift, every call with the token', async () => {
    requests.length = 0;
    // The authority knows the agent in any letter case and names him e.kpodo.
    await signIn(page, ' E.Kpodo ', DEMO_PASSWORD);
    await page.getByRole('heading', { level: 1, name: 'Orvu Community Bank' }).waitFor();
    await waitForText(page, `0 payments collected by ${DEMO_USER}.`);
    await findInvoice(page, INVOICE, PATIENT);
    await recordPayment(page, 'Mobile Money', 'MM-E2E-1');
    const lines = await receiptLines(page);
    expect(lines.some((line) => line.includes(`Agent`) && line.includes(DEMO_USER))).toBe(true);
    expect(lines.some((line) => line.includes('MM-E2E-1'))).toBe(true);
    await waitForText(page, `1 payment collected by ${DEMO_USER}.`);
    expect((await shiftRows(page))[0]).toEqual(expect.arrayContaining([PATIENT, 'Mobile Money']));

    const toService = requests.filter((r) => r.url().startsWith(desk.serviceUrl) && r.method() !== 'OPTIONS');
    expect(toService.map((r) => `${r.method()} ${new URL(r.url()).pathname}`)).toEqual(
      expect.arrayContaining([`GET /api/transactions`, `GET /api/invoices/${INVOICE}`, `POST /api/transactions`]),
    );
    for (const request of toService) {
      expect(request.headers().authorization).toMatch(/^Bearer [\w-]+\.[\w-]+\.[\w-]+$/);
      expect(`${request.url()} ${JSON.stringify(request.headers())} ${request.postData() ?? ''}`).not.toContain(
        DEMO_PASSWORD,
      );
    }
  });

  it('refuses a payment under another agent, and calls without a valid token, recording nothing', async () => {
    const token = await demoToken();
    const before = await callService('/api/transactions', token);
    expect(before.status).toBe(200);
    const payment = { invoiceId: INVOICE, channel: 'cash', amount: 1, reference: 'not mine', agent: 'k.mensah' };

    const asAnother = await callService('/api/transactions', token, payment);
    expect(asAnother).toEqual({ status: 403, body: { error: 'This sign-in may record payments only as e.kpodo' } });
    const [head = '', claims = '', signature = ''] = token.split('.');
    const forged = Buffer.from(claims, 'base64url').toString().replace('"e.kpodo"', '"k.mensah"');
    const tampered = `${head}.${Buffer.from(forged).toString('base64url')}.${signature}`;
    for (const bearer of [null, tampered, `${token}x`]) {
      const refused = await callService('/api/transactions', bearer, { ...payment, agent: 'k.mensah' });
      expect(refused.status).toBe(401);
    }
    expect(await callService('/api/transactions', token)).toEqual(before);
  });

  it('signs in again after Sign out with a fresh token and the desk as it was', async () => {
    const receipt = await receiptLines(page);
    requests.length = 0;
    await page.getByRole('button', { name: 'Sign out' }).click();
    await signInToDesk(page, DEMO_USER);
    expect(await receiptLines(page)).toEqual(receipt);
    await waitForText(page, `1 payment collected by ${DEMO_USER}.`);
    const grants = requests.filter((r) => r.url() === desk.tokenUrl && r.postData()?.includes('grant_type=password'));
    expect(grants).toHaveLength(1);
  });

  it('renews its token at the authority before it expires and goes on with the new one', async () => {
    const bearerOf = (request: Request | undefined) => request?.headers().authorization;
    const lastServiceCall = () =>
      requests.filter((r) => r.url().startsWith(`${desk.serviceUrl}/api/`) && r.method() !== 'OPTIONS').at(-1);
    const isRenewal = (r: Request) =>
      r.url() === desk.tokenUrl && (r.postData() ?? '').startsWith('grant_type=refresh_token&');
    const before = bearerOf(lastServiceCall());
    const renewal = requests.find(isRenewal) ?? (await page.waitForRequest(isRenewal, { timeout: 40_000 }));
    const answer = await renewal.response();
    expect(answer?.status()).toBe(200);
    await answer?.finished();
    // The desk takes the new token once it has read the answer: the next
    // lookups carry it, within a bounded number of tries.
    let after = before;
    for (let tries = 0; tries < 20 && after === before; tries += 1) {
      await findInvoice(page, INVOICE, PATIENT);
      after = bearerOf(lastServiceCall());
      if (after === before) await page.waitForTimeout(250);
    }
    expect(after).toMatch(/^Bearer [\w-]+\.[\w-]+\.[\w-]+$/);
    expect(after).not.toBe(before);
    expect(await page.getByText(ENDED_NOTE).count()).toBe(0);
  });
});
