// @ts-check
// The life of one desk put up for a browser: a temporary folder for a build
// of the document, a static server for it, the programs the document talks
// to, and the build itself. Whatever was started is closed in reverse order,
// after a failed start as after the last test.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildDocument } from './build-document.mjs';
import { startStaticServer } from './static-server.mjs';

/**
 * @template {object} Peers
 * @param {(pageUrl: string, started: (close: () => Promise<unknown>) => void) =>
 *   Promise<{ build: { apiBaseUrl: string, authTokenUrl: string }, peers: Peers }>} startPeers
 *   starts what the document talks to, allowing the page's origin, hands each
 *   close to `started` as soon as it runs, and says where the build points
 * @returns {Promise<Peers & { pageUrl: string, close: () => Promise<void> }>}
 */
export async function startServedDesk(startPeers) {
  const outDir = await mkdtemp(path.join(tmpdir(), 'zuvo-e2e-build-'));
  /** @type {Array<() => Promise<unknown>>} */
  const closers = [() => rm(outDir, { recursive: true, force: true })];
  const close = async () => {
    for (const closeOne of closers.splice(0).reverse()) await closeOne();
  };
  try {
    const page = await startStaticServer(outDir);
    closers.push(page.close);
    const { build, peers } = await startPeers(page.url, (closeOne) => closers.push(closeOne));
    await buildDocument({ outDir, ...build });
    return { ...peers, pageUrl: page.url, close };
  } catch (error) {
    await close();
    throw error;
  }
}
