// @ts-check
// Puts the desk up with a fault proxy between it and the Collections service:
// the real zuvo-collections of this checkout's build when there is one (the
// stand-in otherwise), the proxy in front of it, the stand-in sign-in
// authority, and a build of the document that talks to the proxy.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildDocument } from './build-document.mjs';
import { closerStack } from './closer-stack.mjs';
import { collectionsBinary, startCollectionsProcess } from './collections-process.mjs';
import { startFaultProxy } from './fault-proxy.mjs';
import { startStandInAuthority } from './stand-in-authority.mjs';
import { startStandInService } from './stand-in-service.mjs';
import { startStaticServer } from './static-server.mjs';

/** @returns {Promise<import('./index.d.mts').DeskBehindFaultProxy>} */
export async function startDeskBehindFaultProxy() {
  const outDir = await mkdtemp(path.join(tmpdir(), 'zuvo-e2e-build-'));
  const closers = closerStack();
  closers.add(() => rm(outDir, { recursive: true, force: true }));
  const close = closers.close;
  try {
    const page = await startStaticServer(outDir);
    closers.add(page.close);
    const authority = await startStandInAuthority({ allowOrigin: page.url });
    closers.add(authority.close);
    const binary = collectionsBinary();
    const service = binary
      ? await startCollectionsProcess(binary, { allowOrigin: page.url })
      : await startStandInService({ allowOrigin: page.url, authority });
    closers.add(service.close);
    const proxy = await startFaultProxy(service.url);
    closers.add(proxy.close);
    await buildDocument({ outDir, apiBaseUrl: proxy.url, authTokenUrl: authority.tokenUrl });
    return {
      pageUrl: page.url,
      serviceUrl: service.url,
      realService: binary !== null,
      tokenUrl: authority.tokenUrl,
      proxy,
      close,
    };
  } catch (error) {
    await close();
    throw error;
  }
}
