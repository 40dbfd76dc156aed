// What the agent sees, measured in Chromium: sizes, colours, the receipt's
// monospaced alignment and the two-column layout, read from computed styles
// of the built stylesheet rather than from class names.
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  card,
  findInvoice,
  lookupField,
  openSignIn,
  receiptBlock,
  recordPayment,
  signInToDesk,
  standIn,
  waitForText,
} from './desk-page';

let page: Page;
let closeBrowser: () => Promise<void>;

beforeAll(async () => {
  ({ page, close: closeBrowser } = await openSignIn({ width: 1280, height: 860 }));
  await signInToDesk(page);
  await findInvoice(page, 'INV-2024-00847', 'Ama Mensah');
  await recordPayment(page, 'Mobile Money', 'MM 1');
});
afterAll(async () => {
  await closeBrowser();
});

/** How Chromium reports `color` for a CSS colour, so palette values compare as the browser writes them. */
function computedColour(target: Page, css: string): Promise<string> {
  return target.evaluate((value) => {
    const probe = document.createElement('div');
    probe.style.color = value;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, css);
}

/** Computed values once the element's transitions (the kit animates colour changes over .15s) have ended. */
async function style(selector: ReturnType<Page['locator']>, ...properties: string[]) {
  await selector.evaluate((element) => Promise.all(element.getAnimations().map((animation) => animation.finished)));
  return selector.evaluate(
    (element, names) =>
      Object.fromEntries(names.map((name) => [name, getComputedStyle(element).getPropertyValue(name)])),
    properties,
  );
}

const badge = () => page.locator('header [data-slot="badge"]');

describe('the desk as drawn', () => {
  it('draws a default button 2rem high and the small sign-out button 1.75rem high', async () => {
    const search = await style(page.getByRole('button', { name: 'Search' }), 'height', 'font-size', 'border-radius');
    expect(search).toEqual({ height: '32px', 'font-size': '14px', 'border-radius': '10px' });
    expect((await style(page.getByRole('button', { name: 'Sign out' }), 'height'))['height']).toBe('28px');
    const glyph = page.getByRole('button', { name: 'Sign out' }).locator('svg');
    expect(await style(glyph, 'width', 'height')).toEqual({ width: '16px', height: '16px' });
  });

  it('colours the connected badge emerald and the offline badge amber', async () => {
    const emerald = {
      'border-top-color': await computedColour(page, 'oklch(90.5% .093 164.15)'),
      'background-color': await computedColour(page, 'oklch(97.9% .021 166.113)'),
      color: await computedColour(page, 'oklch(50.8% .118 165.612)'),
      height: '20px',
      'font-size': '12px',
    };
    expect(await style(badge(), ...Object.keys(emerald))).toEqual(emerald);
    expect(await style(badge().locator('svg'), 'width', 'margin-right')).toEqual({
      width: '12px',
      'margin-right': '4px',
    });

    await standIn('answering', { answering: false });
    await page.getByRole('button', { name: 'Sign out' }).click();
    await signInToDesk(page);
    await waitForText(page, 'Offline — queue pending');
    const amber = {
      'border-top-color': await computedColour(page, 'oklch(92.4% .12 95.746)'),
      'background-color': await computedColour(page, 'oklch(98.7% .022 95.277)'),
      color: await computedColour(page, 'oklch(55.5% .163 48.998)'),
    };
    expect(await style(badge(), ...Object.keys(amber))).toEqual(amber);
    await standIn('answering', { answering: true });
  });

  it('keeps runs of blanks in the receipt so every colon stands in the same column', async () => {
    const receipt = await style(receiptBlock(page), 'white-space', 'font-size', 'line-height', 'font-family');
    expect(receipt['white-space']).toBe('pre-wrap');
    expect(receipt['font-size']).toBe('13px');
    expect(receipt['line-height']).toBe('20.8px');
    expect(receipt['font-family']).toMatch(/^ui-monospace/);
    const colonLefts = await receiptBlock(page).evaluate((block) => {
      const text = block.firstChild!;
      const lines = (text.textContent ?? '').split('\n');
      const lefts: number[] = [];
      let offset = 0;
      for (const line of lines) {
        if (line.charAt(10) === ':') {
          const range = document.createRange();
          range.setStart(text, offset + 10);
          range.setEnd(text, offset + 11);
          lefts.push(Math.round(range.getBoundingClientRect().left));
        }
        offset += line.length + 1;
      }
      return lefts;
    });
    expect(colonLefts).toHaveLength(10);
    expect(new Set(colonLefts).size).toBe(1);
  });

  it('sets the page in Geist with no inline styles, and inputs at .875rem on a wide window', async () => {
    await page.evaluate(() => document.fonts.ready);
    expect(await page.evaluate(() => document.fonts.check('14px "Geist Variable"'))).toBe(true);
    expect(await page.locator('[style]').count()).toBe(0);
    expect((await style(lookupField(page), 'font-size'))['font-size']).toBe('14px');
  });

  it.each([
    [1280, 'beside'],
    [1000, 'below'],
  ])('at %dpx wide puts the receipt card %s the lookup card', async (width, where) => {
    await page.setViewportSize({ width, height: 860 });
    const lookup = await card(page, 'Invoice Lookup').boundingBox();
    const receipt = await card(page, 'Receipt').boundingBox();
    const beside = Math.abs(lookup!.y - receipt!.y) < 1 && receipt!.x > lookup!.x + lookup!.width;
    expect(beside ? 'beside' : 'below').toBe(where);
    await page.setViewportSize({ width: 1280, height: 860 });
  });

  it('gives an empty note region no room, and a note or the invoice 1rem below the search row', async () => {
    const bottom = async (target: Locator) => {
      const box = (await target.boundingBox())!;
      return box.y + box.height;
    };
    const top = async (target: Locator) => (await target.boundingBox())!.y;
    const lookupContent = card(page, 'Invoice Lookup').locator('[data-slot="card-content"]');
    const searchRow = lookupField(page).locator('..');
    const reprintRow = page.getByLabel('Reprint by reference').locator('..');
    expect(await lookupContent.getByRole('status').count()).toBe(1);
    expect(await bottom(lookupContent)).toBeCloseTo(await bottom(searchRow), 1);
    expect(await bottom(reprintRow.locator('..'))).toBeCloseTo(await bottom(reprintRow), 1);

    await lookupField(page).fill('P-404');
    await lookupField(page).press('Enter');
    await waitForText(page, 'No invoice matches P-404');
    const note = lookupContent.getByText('No invoice matches P-404', { exact: true });
    expect((await top(note)) - (await bottom(searchRow))).toBeCloseTo(16, 1);

    await findInvoice(page, 'INV-2024-00847', 'Ama Mensah');
    const invoiceBox = lookupContent.locator(':scope > :last-child');
    expect((await top(invoiceBox)) - (await bottom(searchRow))).toBeCloseTo(16, 1);
  });
});
