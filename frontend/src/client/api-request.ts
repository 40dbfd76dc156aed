import { heldToken, tokenRefused } from '@/auth/session-token';
import { API_BASE_URL } from './config';

/**
 * The failure of a call the service refused for its token (401): the sign-in
 * has ended and the sign-in screen is back, so the screen that made the call
 * shows nothing more.
 */
export class SignInEndedError extends Error {
  constructor() {
    super('The sign-in has ended');
    this.name = 'SignInEndedError';
  }
}

/**
 * The header set every request starts with: the JSON content type and the
 * sign-in's access token. A caller that passes headers of its own passes
 * these along with them, since its headers replace the whole set.
 */
export function defaultHeaders(): Record<string, string> {
  const held = heldToken();
  return held === null
    ? { 'Content-Type': 'application/json' }
    : { 'Content-Type': 'application/json', Authorization: `Bearer ${held.token}` };
}

/**
 * Sends one request to the Collections service and resolves with the parsed
 * JSON answer, or rejects with an error whose message the desk shows to the
 * agent word for word: the service's own `error` text, or
 * "Request failed: <status>" when it gave none. Transport and parse failures
 * keep the platform's message; a 401 ends the sign-in and rejects with a
 * `SignInEndedError`. `readBody` parses the body: `Response.json()` unless
 * the caller expects a long answer and reads it otherwise; `send` sends the
 * request: fetch, unless the caller has it sent from elsewhere.
 */
export async function apiRequest<T = unknown>(
  path: string,
  init: RequestInit = {},
  readBody: (response: Response) => Promise<unknown> = (response) => response.json(),
  send: (url: string, init: RequestInit) => Promise<Response> = (url, request) => fetch(url, request),
): Promise<T> {
  // Taken with the headers, so a refusal is laid at the sign-in the request went out under.
  const held = heldToken();
  // The caller's settings lie over the defaults member by member: headers
  // given by a caller replace the default header set as a whole.
  const response = await send(`${API_BASE_URL}${path}`, { headers: defaultHeaders(), ...init });
  // Whatever its body, a 401 says the token is no longer good. One already
  // replaced by a renewal fails the call as any refusal does, and the agent
  // can try again under the new one.
  if (response.status === 401) {
    if (tokenRefused(held)) throw new SignInEndedError();
    throw new Error(`Request failed: ${response.status}`);
  }
  // The body is read and parsed before the status is looked at, so a body
  // that is not JSON fails with the parse error whatever the status.
  const body: unknown = await readBody(response);
  if (!response.ok) {
    const error =
      typeof body === 'object' && body !== null ? (body as Partial<Record<'error', unknown>>).error : undefined;
    // Only a text is the service's message; anything else would reach the
    // agent as "[object Object]" or a bare number.
    throw new Error(typeof error === 'string' ? error : `Request failed: ${response.status}`);
  }
  return body as T;
}
