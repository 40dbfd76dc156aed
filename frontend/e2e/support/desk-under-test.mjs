// @ts-check
// Puts the whole desk up for a browser: a stand-in Collections service, a
// build of the document that talks to it, and a static server for that
// build. The service only answers the static server's origin, as the real
// one only answers the desktop window's.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildDocument } from './build-document.mjs';
import { startStandInService } from './stand-in-service.mjs';
import { startStaticServer } from './static-server.mjs';

/** @returns {Promise<{ pageUrl: string, serviceUrl: string, close: () => Promise<void> }>} */
export async function startDeskUnderTest() {
  const outDir = await mkdtemp(path.join(tmpdir(), 'zuvo-e2e-build-'));
  const page = await startStaticServer(outDir);
  const service = await startStandInService({ allowOrigin: page.url });
  try {
    await buildDocument({ outDir, apiBaseUrl: service.url });
  } catch (error) {
    await Promise.all([page.close(), service.close()]);
    throw error;
  }
  return {
    pageUrl: page.url,
    serviceUrl: service.url,
    close: async () => {
      await Promise.all([page.close(), service.close()]);
      await rm(outDir, { recursive: true, force: true });
    },
  };
}

/**
 * Calls the stand-in's control path: reset, answering, delay or requests.
 * @param {string} serviceUrl
 * @param {string} action
 * @param {unknown} [body]
 * @returns {Promise<{ requests: string[], answering: boolean }>}
 */
export async function controlStandIn(serviceUrl, action, body) {
  const response = await fetch(`${serviceUrl}/__stand-in/${action}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body ?? {}),
  });
  if (!response.ok) throw new Error(`stand-in control ${action} failed with ${response.status}`);
  return /** @type {Promise<{ requests: string[], answering: boolean }>} */ (response.json());
}
