// Pictures of every screen at the window's own size (1280×860) and at a
// smaller laptop size (1024×700), for a person to look at after a run. With
// UPDATE_DESK_PICTURE=1 the desk after a payment also replaces docs/desk.png.
import { copyFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import {
  findInvoice,
  lookupField,
  openSignIn,
  recordPayment,
  signIn,
  signInToDesk,
  standIn,
  waitForText,
} from './desk-page';

const here = path.dirname(fileURLToPath(import.meta.url));
const SHOTS = path.join(here, 'screenshots');
const DOCS_PICTURE = path.join(here, '..', '..', 'docs', 'desk.png');

async function shoot(page: Page, name: string, size: string, fullPage = false) {
  await page.evaluate(() => document.fonts.ready);
  const file = path.join(SHOTS, `${name}-${size}.png`);
  await page.screenshot({ path: file, fullPage, animations: 'disabled', caret: 'hide' });
  return file;
}

describe.each([
  { width: 1280, height: 860 },
  { width: 1024, height: 700 },
])('screens at $width×$height', (viewport) => {
  const size = `${viewport.width}x${viewport.height}`;

  it('photographs sign-in, the empty desk, an invoice, a receipt, the offline badge and a lookup failure', async () => {
    await mkdir(SHOTS, { recursive: true });
    const { page, close } = await openSignIn(viewport);
    try {
      await shoot(page, '01-sign-in', size);
      await signIn(page, 'e.kpodo', 'wrong');
      await waitForText(page, 'User name or password not recognised.');
      await shoot(page, '02-sign-in-refused', size);

      await signInToDesk(page);
      await waitForText(page, '0 payments collected by e.kpodo.');
      await shoot(page, '03-desk-empty', size);

      await findInvoice(page, 'P-00912', 'Kofi Boateng');
      await page.getByRole('button', { name: 'Card', exact: true }).click();
      await page.getByLabel('Reference', { exact: true }).fill('POS-5531');
      await shoot(page, '04-desk-invoice', size);

      await recordPayment(page, 'Card', 'POS-5531');
      await findInvoice(page, 'INV-2024-00847', 'Ama Mensah');
      await recordPayment(page, 'Cash', '');
      await findInvoice(page, 'INV-2024-00933', 'Yaa Asantewaa');
      await recordPayment(page, 'Mobile Money', 'MM-0244-1');
      await waitForText(page, '3 payments collected by e.kpodo.');
      await page.mouse.move(0, 0);
      const desk = await shoot(page, '05-desk-receipt', size);
      await shoot(page, '06-desk-receipt-full', size, true);
      if (size === '1280x860' && process.env.UPDATE_DESK_PICTURE === '1') {
        await mkdir(path.dirname(DOCS_PICTURE), { recursive: true });
        await copyFile(desk, DOCS_PICTURE);
      }

      await standIn('answering', { answering: false });
      await page.getByRole('button', { name: 'Sign out' }).click();
      await signInToDesk(page);
      await waitForText(page, 'Offline — queue pending');
      await lookupField(page).fill('P-00847');
      await lookupField(page).press('Enter');
      await waitForText(page, 'Failed to fetch');
      await shoot(page, '07-desk-offline', size);
      expect(await page.locator('header [data-slot="badge"]').textContent()).toBe('Offline — queue pending');
    } finally {
      await close();
    }
  });
});
