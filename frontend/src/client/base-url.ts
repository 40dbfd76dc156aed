// Checks the addresses that a build bakes into the document: the Collections
// service origin and the token endpoint of the sign-in authority. The build
// runs these before anything is bundled, so a wrong address stops the build
// with a message instead of shipping a desk that cannot reach its service (or
// that sends passwords and tokens in the clear).

const LOOPBACK_NAMES = new Set(['localhost', '[::1]']);

/** True for the host names that never leave this computer. */
export function isLoopbackHost(hostname: string): boolean {
  if (LOOPBACK_NAMES.has(hostname)) return true;
  // The URL parser has already normalised IPv4 forms such as "127.1".
  const octets = hostname.split('.');
  return octets.length === 4 && octets[0] === '127' && octets.every((o) => /^\d{1,3}$/.test(o));
}

export interface BaseUrlRules {
  /** Plain http to a loopback address, for local runs against services on this computer. */
  allowLoopbackHttp: boolean;
}

/**
 * Parses `value` as the address named `setting` and checks its scheme: https,
 * or plain http to loopback where the rules allow it. Returns the parsed
 * address, or why it cannot be used.
 */
function secureUrl(setting: string, value: string, example: string, rules: BaseUrlRules): URL | string {
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return `${setting} "${value}" is not an address; give one such as ${example}`;
  }
  const loopbackHttp = url.protocol === 'http:' && isLoopbackHost(url.hostname);
  if (url.protocol !== 'https:' && !(rules.allowLoopbackHttp && loopbackHttp)) {
    const exception = rules.allowLoopbackHttp
      ? ' (plain http is accepted only for a loopback address: 127.0.0.0/8, ::1 or localhost)'
      : ' (a release build accepts no plain http address, loopback included)';
    return `${setting} "${value}" must use https${exception}`;
  }
  return url;
}

/**
 * Returns why `value` cannot serve as the service address, or null when it
 * can. A usable address is an origin only: https, host, optional port, no
 * path and no "/" at its end, because request paths are appended to it as text.
 */
export function apiBaseUrlProblem(value: string, rules: BaseUrlRules): string | null {
  const url = secureUrl('API_BASE_URL', value, 'https://collections.example.com', rules);
  if (typeof url === 'string') return url;
  if (url.origin !== value) {
    return `API_BASE_URL "${value}" must be an origin only, with no user, path, query or "/" at its end: write it as "${url.origin}"`;
  }
  return null;
}

/**
 * Returns why `value` cannot serve as the token endpoint, or null when it can.
 * A usable endpoint is a whole https address, path included, written as the
 * URL parser writes it back; it names no user (the password goes in the
 * request body, never in an address) and has no fragment.
 */
export function tokenUrlProblem(value: string, rules: BaseUrlRules): string | null {
  const url = secureUrl('AUTH_TOKEN_URL', value, 'https://login.example.com/oauth2/token', rules);
  if (typeof url === 'string') return url;
  if (url.username !== '' || url.password !== '') return `AUTH_TOKEN_URL "${value}" must name no user or password`;
  if (url.hash !== '' || value.includes('#')) return `AUTH_TOKEN_URL "${value}" must have no fragment`;
  if (url.href !== value) return `AUTH_TOKEN_URL "${value}" is not written plainly: write it as "${url.href}"`;
  return null;
}
