// @ts-check
// Puts the whole desk up for a browser: a stand-in Collections service and
// sign-in authority, a build of the document that talks to them, and a static
// server for that build. Both only answer the static server's origin, as the
// real ones only answer the desktop window's.
import { DEMO_PASSWORD, DEMO_USER, startStandInAuthority } from './stand-in-authority.mjs';
import { startStandInService } from './stand-in-service.mjs';
import { startServedDesk } from './served-desk.mjs';

/** @returns {Promise<import('./index.d.mts').DeskUnderTest>} */
export function startDeskUnderTest() {
  return startServedDesk(async (pageUrl, started) => {
    const authority = await startStandInAuthority({ allowOrigin: pageUrl });
    started(authority.close);
    const service = await startStandInService({ allowOrigin: pageUrl, authority });
    started(service.close);
    return {
      build: { apiBaseUrl: service.url, authTokenUrl: authority.tokenUrl },
      peers: { serviceUrl: service.url, tokenUrl: authority.tokenUrl },
    };
  });
}

/**
 * The Authorization header of the demo agent, signed in afresh at the token
 * endpoint, asking for `scope` when one is given (the demo authority wants one).
 * @param {string} tokenUrl
 * @param {string} [scope]
 * @returns {Promise<string>}
 */
export async function demoBearer(tokenUrl, scope) {
  const form = new URLSearchParams({ grant_type: 'password', username: DEMO_USER, password: DEMO_PASSWORD });
  if (scope !== undefined) form.append('scope', scope);
  const grant = await fetch(tokenUrl, { method: 'POST', body: form, signal: AbortSignal.timeout(10_000) });
  if (!grant.ok) throw new Error(`the token endpoint answered ${grant.status}`);
  const { access_token: token } = /** @type {{ access_token: string }} */ (await grant.json());
  return `Bearer ${token}`;
}

/**
 * Reads the service directly, as the demo agent.
 * @param {string} serviceUrl
 * @param {string} tokenUrl
 * @param {string} path
 * @returns {Promise<unknown>}
 */
export async function readService(serviceUrl, tokenUrl, path) {
  const response = await fetch(`${serviceUrl}${path}`, { headers: { Authorization: await demoBearer(tokenUrl) } });
  if (!response.ok) throw new Error(`${path} answered ${response.status}`);
  return response.json();
}

/**
 * Calls the stand-in's control path: reset, answering, delay, revoke, authority or requests.
 * @param {string} serviceUrl
 * @param {string} action
 * @param {unknown} [body]
 * @returns {Promise<import('./index.d.mts').StandInState>}
 */
export async function controlStandIn(serviceUrl, action, body) {
  const response = await fetch(`${serviceUrl}/__stand-in/${action}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body ?? {}),
  });
  if (!response.ok) throw new Error(`stand-in control ${action} failed with ${response.status}`);
  return /** @type {Promise<import('./index.d.mts').StandInState>} */ (response.json());
}
