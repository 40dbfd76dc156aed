import { API_BASE_URL } from './config';

/**
 * Sends one request to the Collections service and resolves with the parsed
 * JSON answer, or rejects with an error whose message the desk shows to the
 * agent word for word: the service's own `error` text, or
 * "Request failed: <status>" when it gave none. Transport and parse failures
 * keep the platform's message.
 */
export async function apiRequest<T = unknown>(path: string, init: RequestInit = {}): Promise<T> {
  // The caller's settings lie over the defaults member by member: headers
  // given by a caller replace the default header set as a whole.
  const response = await fetch(`${API_BASE_URL}${path}`, {
    headers: { 'Content-Type': 'application/json' },
    ...init,
  });
  // The body is read and parsed before the status is looked at, so a body
  // that is not JSON fails with the parse error whatever the status.
  const body: unknown = await response.json();
  if (!response.ok) {
    const error =
      typeof body === 'object' && body !== null ? (body as Partial<Record<'error', unknown>>).error : undefined;
    // Only a text is the service's message; anything else would reach the
    // agent as "[object Object]" or a bare number.
    throw new Error(typeof error === 'string' ? error : `Request failed: ${response.status}`);
  }
  return body as T;
}
