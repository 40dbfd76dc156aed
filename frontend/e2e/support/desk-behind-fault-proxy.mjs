// @ts-check
// Puts the desk up with a fault proxy between it and the Collections service:
// the real zuvo-collections of this checkout's build when there is one (the
// stand-in otherwise), the proxy in front of it, the stand-in sign-in
// authority, and a build of the document that talks to the proxy.
import { collectionsBinary, startCollectionsProcess } from './collections-process.mjs';
import { startFaultProxy } from './fault-proxy.mjs';
import { startStandInAuthority } from './stand-in-authority.mjs';
import { startStandInService } from './stand-in-service.mjs';
import { startServedDesk } from './served-desk.mjs';

/** @returns {Promise<import('./index.d.mts').DeskBehindFaultProxy>} */
export function startDeskBehindFaultProxy() {
  return startServedDesk(async (pageUrl, started) => {
    const authority = await startStandInAuthority({ allowOrigin: pageUrl });
    started(authority.close);
    const binary = collectionsBinary();
    const service = binary
      ? await startCollectionsProcess(binary, { allowOrigin: pageUrl })
      : await startStandInService({ allowOrigin: pageUrl, authority });
    started(service.close);
    const proxy = await startFaultProxy(service.url);
    started(proxy.close);
    return {
      build: { apiBaseUrl: proxy.url, authTokenUrl: authority.tokenUrl },
      peers: { serviceUrl: service.url, realService: binary !== null, tokenUrl: authority.tokenUrl, proxy },
    };
  });
}
