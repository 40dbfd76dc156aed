// Asks the sign-in authority for an access token with the OAuth 2.0 resource
// owner password grant (RFC 6749 section 4.3) and renews one with the refresh
// token grant (section 6), and sorts the authority's answer into what the
// desk does next. The password goes into the one request body and nowhere
// else: no outcome, error or log line carries it.
import { AUTH_SETTINGS, type AuthSettings } from './auth-settings';

/** What an accepted grant gives the desk. */
export interface TokenGrant {
  accessToken: string;
  refreshToken?: string;
  /** Seconds the access token lives, when the authority says. */
  expiresIn?: number;
}

/**
 * accepted: a usable token; refused: the credentials (or the refresh token)
 * are not accepted; unreachable: no answer, or one the desk cannot use;
 * failed: an answer of another status, so the authority is misconfigured or down.
 */
export type GrantOutcome =
  | { kind: 'accepted'; grant: TokenGrant }
  | { kind: 'refused' }
  | { kind: 'unreachable' }
  | { kind: 'failed'; status: number };

// A token goes into an Authorization header: visible ASCII only, so that a
// hostile answer cannot add a header line or make every later call throw.
const HEADER_SAFE = /^[\x21-\x7e]+$/;

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** The grant a 200 answer holds, or null when its body is not one the desk can use. */
function readGrant(body: unknown): TokenGrant | null {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) return null;
  const { access_token, refresh_token, expires_in } = body as Record<string, unknown>;
  if (typeof access_token !== 'string' || !HEADER_SAFE.test(access_token)) return null;
  if (refresh_token !== undefined && typeof refresh_token !== 'string') return null;
  if (expires_in !== undefined && (typeof expires_in !== 'number' || !Number.isFinite(expires_in))) return null;
  const grant: TokenGrant = { accessToken: access_token };
  if (refresh_token !== undefined && refresh_token !== '') grant.refreshToken = refresh_token;
  if (expires_in !== undefined) grant.expiresIn = expires_in;
  return grant;
}

function isRefusal(status: number, body: unknown): boolean {
  if (status === 401 || status === 403) return true;
  return (
    status === 400 && typeof body === 'object' && body !== null && 'error' in body && body.error === 'invalid_grant'
  );
}

/** Posts one grant form to the token endpoint and sorts the answer. */
async function requestGrant(form: URLSearchParams, tokenUrl: string): Promise<GrantOutcome> {
  let status: number;
  let text: string;
  try {
    // No cookies and no headers beyond the form's content type, which fetch
    // sets from the URLSearchParams body.
    const response = await fetch(tokenUrl, { method: 'POST', body: form, credentials: 'omit', cache: 'no-store' });
    status = response.status;
    text = await response.text();
  } catch {
    return { kind: 'unreachable' };
  }
  const body = parseJson(text);
  if (status === 200) {
    const grant = readGrant(body);
    return grant === null ? { kind: 'unreachable' } : { kind: 'accepted', grant };
  }
  return isRefusal(status, body) ? { kind: 'refused' } : { kind: 'failed', status };
}

function withClient(form: URLSearchParams, { clientId, scope }: AuthSettings, askScope: boolean): URLSearchParams {
  if (clientId !== '') form.append('client_id', clientId);
  if (askScope && scope !== '') form.append('scope', scope);
  return form;
}

/** Exchanges a user name (already trimmed) and a password for a token. */
export function passwordGrant(userName: string, password: string, settings = AUTH_SETTINGS): Promise<GrantOutcome> {
  const form = new URLSearchParams([
    ['grant_type', 'password'],
    ['username', userName],
    ['password', password],
  ]);
  return requestGrant(withClient(form, settings, true), settings.tokenUrl);
}

/** Renews a token; the scope stays the one first granted. */
export function refreshGrant(refreshToken: string, settings = AUTH_SETTINGS): Promise<GrantOutcome> {
  const form = new URLSearchParams([
    ['grant_type', 'refresh_token'],
    ['refresh_token', refreshToken],
  ]);
  return requestGrant(withClient(form, settings, false), settings.tokenUrl);
}
