// The settings a build writes into the document, read from the environment
// and checked before anything is bundled:
//   API_BASE_URL     the Collections service origin
//   AUTH_TOKEN_URL   the token endpoint of the sign-in authority (OAuth 2.0)
//   AUTH_CLIENT_ID   the desk's client id at that authority
//   AUTH_SCOPE       the scope the desk asks for, space-separated
//   IDLE_LOCK_MINUTES  minutes without activity after which the desk ends the
//                    sign-in, 15 in every build unless given; 0 never
// A development build falls back to the local service and the demo authority
// that `make run` starts; a release build needs the first three given.
import { apiBaseUrlProblem, tokenUrlProblem } from '../src/client/base-url.ts';

export const DEV_API_BASE_URL = 'http://127.0.0.1:8787';
export const DEV_AUTH_TOKEN_URL = 'http://127.0.0.1:8789/api/oidc/token';
// The demo authority (Glewlwyd 2.7) refuses a password grant that names a
// public client, so the development desk names none.
export const DEV_AUTH_CLIENT_ID = '';
export const DEV_AUTH_SCOPE = 'zuvo-collections';
// PCI DSS 8.2.8: a new sign-in after at most 15 minutes idle.
export const DEFAULT_IDLE_LOCK_MINUTES = 15;
/** The longest idle spell a build may allow: a day. */
export const MAX_IDLE_LOCK_MINUTES = 24 * 60;

export interface BuildSettings {
  apiBaseUrl: string;
  authTokenUrl: string;
  authClientId: string;
  authScope: string;
  idleLockMinutes: number;
}

export interface BuildContext {
  release: boolean;
}

/** A setting the build cannot use; the message says which and why. */
export class BuildSettingError extends Error {}

function refuse(message: string): never {
  throw new BuildSettingError(message);
}

type Env = Record<string, string | undefined>;

/** The value given, or the development default; a release build refuses to go without one. */
function given(env: Env, name: string, what: string, fallback: string, { release }: BuildContext): string {
  const value = env[name];
  if (value !== undefined && value !== '') return value;
  if (release) refuse(`a release build needs ${name}, ${what}`);
  return fallback;
}

// RFC 6749 appendix A: a client id is printable ASCII, blank included; a
// scope is tokens of printable ASCII other than '"' and '\', one blank apart.
const CLIENT_ID = /^[\x20-\x7e]+$/;
const SCOPE = /^[\x21\x23-\x5b\x5d-\x7e]+(?: [\x21\x23-\x5b\x5d-\x7e]+)*$/;

/** Reads and checks every setting, or throws a `BuildSettingError` naming the first fault. */
export function readBuildSettings(env: Env, context: BuildContext): BuildSettings {
  const rules = { allowLoopbackHttp: !context.release };
  const apiBaseUrl = given(env, 'API_BASE_URL', 'the https origin of the Collections service', DEV_API_BASE_URL, context);
  const apiProblem = apiBaseUrlProblem(apiBaseUrl, rules);
  if (apiProblem !== null) refuse(apiProblem);

  const authTokenUrl = given(env, 'AUTH_TOKEN_URL', 'the https token endpoint of the sign-in authority', DEV_AUTH_TOKEN_URL, context);
  const tokenProblem = tokenUrlProblem(authTokenUrl, rules);
  if (tokenProblem !== null) refuse(tokenProblem);

  const authClientId = given(env, 'AUTH_CLIENT_ID', "the desk's client id at the sign-in authority", DEV_AUTH_CLIENT_ID, context);
  if (authClientId !== '' && !CLIENT_ID.test(authClientId)) {
    refuse(`AUTH_CLIENT_ID ${JSON.stringify(authClientId)} must be printable ASCII characters`);
  }

  // Optional in a release build: an authority may grant a default scope.
  const authScope = env.AUTH_SCOPE || (context.release ? '' : DEV_AUTH_SCOPE);
  if (authScope !== '' && !SCOPE.test(authScope)) {
    refuse(`AUTH_SCOPE ${JSON.stringify(authScope)} must be scope names of printable ASCII (no " or \\), one blank apart`);
  }
  return { apiBaseUrl, authTokenUrl, authClientId, authScope, idleLockMinutes: idleLockMinutes(env) };
}

/** The idle limit given, or the default in any build. */
function idleLockMinutes(env: Env): number {
  const value = env.IDLE_LOCK_MINUTES;
  if (value === undefined || value === '') return DEFAULT_IDLE_LOCK_MINUTES;
  const minutes = /^\d+$/.test(value) ? Number(value) : NaN;
  if (!(minutes <= MAX_IDLE_LOCK_MINUTES)) {
    refuse(
      `IDLE_LOCK_MINUTES ${JSON.stringify(value)} must be a whole number of minutes from 0 (no lock) ` +
        `to ${MAX_IDLE_LOCK_MINUTES} (a day), such as ${DEFAULT_IDLE_LOCK_MINUTES}`,
    );
  }
  return minutes;
}
