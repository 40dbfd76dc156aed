// @ts-check
// Puts the desk up as an agent meets it: the demo token authority (Glewlwyd),
// the real zuvo-collections of this checkout's build accepting only that
// authority's tokens, and a build of the document that signs in at the one
// and calls the other.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startAuthority } from './authority-process.mjs';
import { buildDocument } from './build-document.mjs';
import { closerStack } from './closer-stack.mjs';
import { startCollectionsProcess } from './collections-process.mjs';
import { startStaticServer } from './static-server.mjs';

/**
 * @param {string} binary the zuvo-collections program
 * @param {{ tokenSeconds?: number }} [options] how long the authority's access tokens live
 * @returns {Promise<import('./index.d.mts').DeskWithAuthority>}
 */
export async function startDeskWithAuthority(binary, { tokenSeconds } = {}) {
  const outDir = await mkdtemp(path.join(tmpdir(), 'zuvo-e2e-build-'));
  const closers = closerStack();
  closers.add(() => rm(outDir, { recursive: true, force: true }));
  const close = closers.close;
  try {
    const page = await startStaticServer(outDir);
    closers.add(page.close);
    const authority = await startAuthority({ allowOrigin: page.url, tokenSeconds });
    closers.add(authority.close);
    const service = await startCollectionsProcess(binary, { allowOrigin: page.url, authority });
    closers.add(service.close);
    await buildDocument({ outDir, apiBaseUrl: service.url, authTokenUrl: authority.tokenUrl });
    return { pageUrl: page.url, serviceUrl: service.url, tokenUrl: authority.tokenUrl, close };
  } catch (error) {
    await close();
    throw error;
  }
}
