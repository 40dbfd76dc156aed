// @ts-check
// Starts Debian's Chromium through playwright-core: headless, with a fresh
// profile and with everything that would reach beyond loopback switched off.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const CHROMIUM = '/usr/bin/chromium';
const ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * The longest one step of a journey waits for the desk to draw what it expects
 * (a locator's wait, a click's wait for its target, `waitForFunction`). It is
 * Playwright's own default, set here so that the tests' limits in
 * vitest.config.ts can be reckoned from it.
 */
export const DRAW_WAIT_MS = 30_000;

/**
 * @param {{ width: number, height: number }} [viewport]
 * @param {{ accessibility?: boolean }} [options] accessibility: the browser
 *   keeps its accessibility tree from the start, as it does while a screen
 *   reader runs (otherwise it builds the tree only when asked for it)
 * @returns {Promise<{ context: import('playwright-core').BrowserContext, close: () => Promise<void> }>}
 */
export async function startBrowser(viewport = { width: 1280, height: 860 }, options = {}) {
  const profile = await mkdtemp(path.join(tmpdir(), 'zuvo-e2e-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: options.accessibility ? [...ARGS, '--force-renderer-accessibility'] : ARGS,
    viewport,
    timezoneId: 'Africa/Accra',
  });
  context.setDefaultTimeout(DRAW_WAIT_MS);
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
