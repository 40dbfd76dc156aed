// @ts-check
// Puts the desk up as an agent meets it: the demo token authority (Glewlwyd),
// the real zuvo-collections of this checkout's build accepting only that
// authority's tokens, and a build of the document that signs in at the one
// and calls the other.
import { startAuthority } from './authority-process.mjs';
import { startCollectionsProcess } from './collections-process.mjs';
import { startServedDesk } from './served-desk.mjs';

/**
 * @param {string} binary the zuvo-collections program
 * @param {{ tokenSeconds?: number }} [options] how long the authority's access tokens live
 * @returns {Promise<import('./index.d.mts').DeskWithAuthority>}
 */
export function startDeskWithAuthority(binary, { tokenSeconds } = {}) {
  return startServedDesk(async (pageUrl, started) => {
    const authority = await startAuthority({ allowOrigin: pageUrl, tokenSeconds });
    started(authority.close);
    const service = await startCollectionsProcess(binary, { allowOrigin: pageUrl, authority });
    started(service.close);
    return {
      build: { apiBaseUrl: service.url, authTokenUrl: authority.tokenUrl },
      peers: { serviceUrl: service.url, tokenUrl: authority.tokenUrl },
    };
  });
}
