// Signing in at the token authority in Chromium, against the stand-in
// authority and service: the refusal and unreachable notes, the bearer token
// on every call the desk makes, the password in no request but the token
// request, and a token revoked mid-shift bringing the sign-in screen back
// with the desk as it was. The steps share one page and run in order.
import { describe, expect, it } from 'vitest';
import {
  DEMO_PASSWORD,
  findInvoice,
  lookupField,
  pageForFile,
  recordPayment,
  signIn,
  signInToDesk,
  standIn,
  waitForText,
} from './desk-page';

const ENDED = 'Your sign-in has ended. Sign in again to continue.';

const sharedPage = pageForFile();

interface Wire {
  method: string;
  url: string;
  headers: Record<string, string | undefined>;
  body: string;
}

const parsed = (lines: string[]) => lines.map((line) => JSON.parse(line) as Wire);

describe('signing in at the token authority', () => {
  it('refuses a wrong password with one note, after a password grant, asking the service nothing', async () => {
    const page = sharedPage();
    await signIn(page, 'e.kpodo', 'not & the = password');
    await waitForText(page, 'User name or password not recognised.');
    expect(await page.getByLabel('Password').inputValue()).toBe('');
    const state = await standIn('requests');
    expect(state.wire).toEqual([]);
    const [grant] = parsed(state.tokenRequests);
    expect(grant).toMatchObject({ method: 'POST', url: '/oauth2/token' });
    expect(grant!.headers['content-type']).toBe('application/x-www-form-urlencoded;charset=UTF-8');
    expect(grant!.headers.cookie).toBeUndefined();
    expect(grant!.body).toBe(
      'grant_type=password&username=e.kpodo&password=not+%26+the+%3D+password&scope=zuvo-collections',
    );
  });

  it('notes an authority that cannot be reached, and lets the agent in once it answers again', async () => {
    const page = sharedPage();
    await standIn('authority', { answering: false });
    await signIn(page);
    await waitForText(page, 'The sign-in service could not be reached. Check the connection and try again.');
    await standIn('authority', { answering: true });
    await signInToDesk(page);
    await waitForText(page, '0 payments collected by e.kpodo.');
  });

  it('sends the one token it was given on every call, and the password on none', async () => {
    const page = sharedPage();
    await findInvoice(page, 'INV-2024-00847', 'Ama Mensah');
    await recordPayment(page, 'Cash', 'CASH-1');
    await page.getByLabel('Reprint by reference').fill('TXN-00001');
    await page.getByLabel('Reprint by reference').press('Enter');
    await waitForText(page, '1 payment collected by e.kpodo.');
    await page.getByRole('button', { name: 'Sign out' }).click();
    await page.getByLabel('Username').waitFor();

    const state = await standIn('requests');
    const calls = parsed(state.wire).filter((request) => request.method !== 'OPTIONS');
    expect(calls.map((call) => `${call.method} ${call.url}`)).toEqual([
      'GET /api/transactions',
      'GET /api/invoices/INV-2024-00847',
      'POST /api/transactions',
      'GET /api/transactions',
      'GET /api/transactions/TXN-00001',
    ]);
    const bearer = calls[0]!.headers.authorization ?? '';
    expect(bearer).toMatch(/^Bearer [\w-]{32}$/);
    for (const call of calls) expect(call.headers.authorization).toBe(bearer);
    // Every call was let in: none was answered 401.
    expect(state.requests).toHaveLength(calls.length);

    // The password did go out, in the grant, so its absence below means something.
    expect(state.tokenRequests.some((request) => request.includes(`password=${DEMO_PASSWORD}`))).toBe(true);
    for (const request of state.wire) expect(request).not.toContain(DEMO_PASSWORD);
  });

  it('brings back sign-in when the service refuses a revoked token, and the desk as it was after signing in again', async () => {
    const page = sharedPage();
    await signInToDesk(page);
    await findInvoice(page, 'INV-2024-00912', 'Kofi Boateng');
    await page.getByRole('button', { name: 'Mobile Money', exact: true }).click();
    await page.getByLabel('Reference', { exact: true }).fill('MM-REVOKED');
    await standIn('revoke');
    await page.getByRole('button', { name: 'Record Payment' }).click();
    await waitForText(page, ENDED);
    expect(await page.getByRole('banner').count()).toBe(0);

    await signInToDesk(page);
    expect(await lookupField(page).inputValue()).toBe('INV-2024-00912');
    expect(await page.getByLabel('Amount (GHS)').inputValue()).toBe('1234.50');
    expect(await page.getByLabel('Reference', { exact: true }).inputValue()).toBe('MM-REVOKED');
    expect(await page.getByRole('button', { name: 'Mobile Money', exact: true }).getAttribute('data-variant')).toBe(
      'default',
    );
    expect(await page.getByText(/Sign in again|Request failed/).count()).toBe(0);

    await page.getByRole('button', { name: 'Record Payment' }).click();
    await page.waitForFunction(() => document.querySelector('.receipt')?.textContent?.includes('TXN-00002'));
    await waitForText(page, '2 payments collected by e.kpodo.');
  });
});
