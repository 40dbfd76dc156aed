// The name the desk records payments under. The authority decides it: the
// service refuses a payment whose agent is not the token's preferred_username,
// and an authority may accept "E.Kpodo" for the user e.kpodo.

/** The JSON payload of a JWT, read without checking its signature (the service checks it), or null. */
function jwtPayload(token: string): unknown {
  const parts = token.split('.');
  if (parts.length !== 3) return null;
  const encoded = parts[1]!;
  if (!/^[A-Za-z0-9_-]+$/.test(encoded) || encoded.length % 4 === 1) return null;
  try {
    const binary = atob(encoded.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    return null;
  }
}

/**
 * The agent name after an accepted sign-in: the token's `preferred_username`
 * when the token is a JWT that holds one as non-blank text; otherwise the user
 * name as typed without surrounding white space, or `fallbackName` when that
 * is empty.
 */
export function agentNameFor(accessToken: string, userName: string, fallbackName: string): string {
  const payload = jwtPayload(accessToken);
  if (typeof payload === 'object' && payload !== null && 'preferred_username' in payload) {
    const claim = payload.preferred_username;
    if (typeof claim === 'string' && claim.trim() !== '') return claim;
  }
  const typed = userName.trim();
  return typed === '' ? fallbackName : typed;
}
