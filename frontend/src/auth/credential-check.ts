// Verifies an agent's user name and password inside the document, against
// the roster fixed at build time, so that the password never leaves the
// sign-in screen: not to the Collections service, not to storage, not to the
// native side.
import { DIGEST_BYTES, MIN_ITERATIONS, ROSTER_KDF, SALT_BYTES, decodeBase64 } from './roster';
import type { AgentRoster, RosterEntry } from './roster';

export type CredentialCheck = (userName: string, password: string) => Promise<boolean>;

interface Verifier {
  salt: Uint8Array<ArrayBuffer>;
  iterations: number;
  digest: Uint8Array;
}

const encoder = new TextEncoder();

async function derive(password: string, salt: Uint8Array<ArrayBuffer>, iterations: number): Promise<Uint8Array> {
  const key = await crypto.subtle.importKey('raw', encoder.encode(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await crypto.subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations },
    key,
    DIGEST_BYTES * 8,
  );
  return new Uint8Array(bits);
}

/** Compares every byte whatever the first difference, so the time taken tells nothing. */
function sameDigest(a: Uint8Array, b: Uint8Array): boolean {
  let difference = a.length ^ b.length;
  for (let i = 0; i < b.length; i += 1) difference |= (a[i] ?? 0) ^ (b[i] ?? 0);
  return difference === 0;
}

function verifierOf(entry: RosterEntry, minIterations: number): Verifier | null {
  if (entry.kdf !== ROSTER_KDF) return null;
  if (!Number.isSafeInteger(entry.iterations) || entry.iterations < minIterations) return null;
  const salt = decodeBase64(entry.salt);
  const digest = decodeBase64(entry.digest);
  if (salt === null || salt.length < SALT_BYTES || digest === null || digest.length !== DIGEST_BYTES) return null;
  return { salt: new Uint8Array(salt), iterations: entry.iterations, digest };
}

/**
 * Makes a check against `roster`. A wrong user name and a wrong password get
 * the same answer after the same work: an unknown name, or an entry that does
 * not hold together, is derived against a stand-in that never matches.
 */
export function createCredentialCheck(roster: AgentRoster, minIterations = MIN_ITERATIONS): CredentialCheck {
  const standIn: Verifier = {
    salt: new Uint8Array(SALT_BYTES),
    iterations: Math.max(
      minIterations,
      ...roster.agents.map((a) => (Number.isSafeInteger(a.iterations) ? a.iterations : 0)),
    ),
    digest: new Uint8Array(DIGEST_BYTES),
  };
  return async (userName, password) => {
    const entry = roster.agents.find((agent) => agent.userName === userName);
    const verifier = entry === undefined ? null : verifierOf(entry, minIterations);
    const { salt, iterations, digest } = verifier ?? standIn;
    try {
      const derived = await derive(password, salt, iterations);
      return sameDigest(derived, digest) && verifier !== null;
    } catch {
      // No WebCrypto (an insecure context) or a refused derivation: stay closed.
      return false;
    }
  };
}

/** The check the sign-in screen uses: the roster this document was built with. */
export const verifyCredentials: CredentialCheck = createCredentialCheck(__AGENT_ROSTER__);
