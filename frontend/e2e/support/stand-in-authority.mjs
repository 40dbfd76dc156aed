// @ts-check
// A stand-in for the sign-in authority's token endpoint, for test runs only:
// the OAuth 2.0 password grant for the demo agent, opaque random tokens, CORS
// for the one test origin, and a log of every request it received. The
// stand-in service asks it whether a token is one it issued and not revoked.
import { randomBytes } from 'node:crypto';
import { createServer } from 'node:http';
import { listenOnLoopback } from './listen-on-loopback.mjs';

export const DEMO_USER = 'e.kpodo';
export const DEMO_PASSWORD = 'zuvo-demo-2026';
export const TOKEN_PATH = '/oauth2/token';

/**
 * @typedef {{ method: string, url: string, headers: Record<string, string | string[] | undefined>, body: string }} LoggedRequest
 * @typedef {{ url: string, tokenUrl: string, issued: (token: string) => boolean, revokeAll: () => void,
 *   setAnswering: (on: boolean) => void, requests: () => LoggedRequest[], reset: () => void,
 *   close: () => Promise<void> }} StandInAuthority
 */

/**
 * @param {{ allowOrigin: string }} options
 * @returns {Promise<StandInAuthority>}
 */
export async function startStandInAuthority({ allowOrigin }) {
  const state = {
    /** @type {Set<string>} */
    tokens: new Set(),
    answering: true,
    /** @type {LoggedRequest[]} */
    requests: [],
  };

  /** @param {URLSearchParams} form @returns {[number, unknown]} */
  function grant(form) {
    if (form.get('grant_type') !== 'password') return [400, { error: 'unsupported_grant_type' }];
    if (form.getAll('username').length !== 1 || form.getAll('password').length !== 1) {
      return [400, { error: 'invalid_request' }];
    }
    if (form.get('username') !== DEMO_USER || form.get('password') !== DEMO_PASSWORD) {
      return [400, { error: 'invalid_grant', error_description: 'Invalid credentials' }];
    }
    const token = randomBytes(24).toString('base64url');
    state.tokens.add(token);
    return [200, { access_token: token, token_type: 'bearer', scope: form.get('scope') ?? '' }];
  }

  const server = createServer((request, response) => {
    const chunks = /** @type {Buffer[]} */ ([]);
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      const body = Buffer.concat(chunks).toString('utf8');
      state.requests.push({ method: request.method ?? '', url: request.url ?? '', headers: request.headers, body });
      if (!state.answering) {
        request.socket.destroy();
        return;
      }
      const cors =
        request.headers.origin === allowOrigin ? { 'Access-Control-Allow-Origin': allowOrigin, Vary: 'Origin' } : {};
      const isForm = (request.headers['content-type'] ?? '').startsWith('application/x-www-form-urlencoded');
      const [status, answer] =
        request.method === 'POST' && request.url === TOKEN_PATH && isForm
          ? grant(new URLSearchParams(body))
          : [404, { error: 'not_found' }];
      response
        .writeHead(status, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store', ...cors })
        .end(JSON.stringify(answer));
    });
  });

  const listening = await listenOnLoopback(server);
  return {
    url: listening.url,
    tokenUrl: `${listening.url}${TOKEN_PATH}`,
    issued: (token) => state.tokens.has(token),
    revokeAll: () => state.tokens.clear(),
    setAnswering: (on) => {
      state.answering = on;
    },
    requests: () => state.requests,
    reset: () => {
      state.tokens.clear();
      state.answering = true;
      state.requests = [];
    },
    close: listening.close,
  };
}
