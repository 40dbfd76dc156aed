// Checks the Collections service address that a build bakes into the
// document. The build runs this before anything is bundled, so a wrong
// address stops the build with a message instead of shipping a desk that
// cannot reach its service (or that talks to it in the clear).

const LOOPBACK_NAMES = new Set(['localhost', '[::1]']);

/** True for the host names that never leave this computer. */
export function isLoopbackHost(hostname: string): boolean {
  if (LOOPBACK_NAMES.has(hostname)) return true;
  // The URL parser has already normalised IPv4 forms such as "127.1".
  const octets = hostname.split('.');
  return octets.length === 4 && octets[0] === '127' && octets.every((o) => /^\d{1,3}$/.test(o));
}

export interface BaseUrlRules {
  /** Plain http to a loopback address, for local runs against a service on this computer. */
  allowLoopbackHttp: boolean;
}

/**
 * Returns why `value` cannot serve as the service address, or null when it
 * can. A usable address is an origin only: https, host, optional port, no
 * path and no "/" at its end, because request paths are appended to it as text.
 */
export function apiBaseUrlProblem(value: string, rules: BaseUrlRules): string | null {
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return `API_BASE_URL "${value}" is not an address; give the service origin, such as https://collections.example.com`;
  }
  const loopbackHttp = url.protocol === 'http:' && isLoopbackHost(url.hostname);
  if (url.protocol !== 'https:' && !(rules.allowLoopbackHttp && loopbackHttp)) {
    const exception = rules.allowLoopbackHttp
      ? ' (plain http is accepted only for a loopback address: 127.0.0.0/8, ::1 or localhost)'
      : ' (a release build accepts no plain http address, loopback included)';
    return `API_BASE_URL "${value}" must use https${exception}`;
  }
  if (url.origin !== value) {
    return `API_BASE_URL "${value}" must be an origin only, with no user, path, query or "/" at its end: write it as "${url.origin}"`;
  }
  return null;
}
