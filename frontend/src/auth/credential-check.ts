// Verifies an agent's user name and password inside the document, against
// the roster fixed at build time, so that the password never leaves the
// sign-in screen: not to the Collections service, not to storage, not to the
// native side.
import { DIGEST_BYTES, MIN_ITERATIONS, SALT_BYTES, readEntry } from './roster';
import type { AgentRoster, EntryVerifier } from './roster';

export type CredentialCheck = (userName: string, password: string) => Promise<boolean>;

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

/**
 * Makes a check against `roster`. A wrong user name and a wrong password get
 * the same answer after the same work: an unknown name, or an entry that does
 * not hold together, is derived against a stand-in that never matches.
 */
export function createCredentialCheck(roster: AgentRoster, minIterations = MIN_ITERATIONS): CredentialCheck {
  // Read once: the roster never changes, so no attempt re-reads or re-decodes
  // it. The first entry for a name counts; an entry that does not hold
  // together is kept as null so its name meets the stand-in.
  const verifiers = new Map<string, EntryVerifier | null>();
  for (const agent of roster.agents) {
    if (verifiers.has(agent.userName)) continue;
    const read = readEntry(agent, minIterations);
    verifiers.set(agent.userName, typeof read === 'string' ? null : read);
  }
  const standIn: EntryVerifier = {
    salt: new Uint8Array(SALT_BYTES),
    iterations: Math.max(
      minIterations,
      ...roster.agents.map((a) => (Number.isSafeInteger(a.iterations) ? a.iterations : 0)),
    ),
    digest: new Uint8Array(DIGEST_BYTES),
  };
  return async (userName, password) => {
    const verifier = verifiers.get(userName) ?? null;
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
