// The agent roster: the user names allowed to open the desk, each with a
// salted PBKDF2-SHA256 digest of the password. The roster is fixed when the
// document is built; no password is kept in it or anywhere else.

/** The key-derivation scheme every roster entry uses. */
export const ROSTER_KDF = 'pbkdf2-sha256';
/** OWASP's floor for PBKDF2-HMAC-SHA256 (2023); the build refuses fewer. */
export const MIN_ITERATIONS = 600_000;
export const SALT_BYTES = 16;
export const DIGEST_BYTES = 32;

export interface RosterEntry {
  userName: string;
  kdf: string;
  iterations: number;
  /** Base64 of the random salt. */
  salt: string;
  /** Base64 of the derived digest. */
  digest: string;
}

export interface AgentRoster {
  agents: RosterEntry[];
}

/** Decodes standard base64, or returns null when the text is not base64. */
export function decodeBase64(text: string): Uint8Array | null {
  if (!/^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/.test(text)) return null;
  const binary = atob(text);
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

function entryProblem(entry: unknown, index: number, minIterations: number): string | null {
  const where = `agent ${index + 1}`;
  if (typeof entry !== 'object' || entry === null) return `${where} is not an object`;
  const e = entry as Partial<Record<keyof RosterEntry, unknown>>;
  if (typeof e.userName !== 'string' || e.userName.trim() === '' || e.userName.trim() !== e.userName) {
    return `${where} needs a userName with no surrounding blanks`;
  }
  const who = `agent "${e.userName}"`;
  if (e.kdf !== ROSTER_KDF) return `${who}: kdf must be "${ROSTER_KDF}"`;
  if (typeof e.iterations !== 'number' || !Number.isSafeInteger(e.iterations) || e.iterations < minIterations) {
    return `${who}: iterations must be a whole number of at least ${minIterations}`;
  }
  const salt = typeof e.salt === 'string' ? decodeBase64(e.salt) : null;
  if (salt === null || salt.length < SALT_BYTES) return `${who}: salt must be base64 of at least ${SALT_BYTES} bytes`;
  const digest = typeof e.digest === 'string' ? decodeBase64(e.digest) : null;
  if (digest === null || digest.length !== DIGEST_BYTES)
    return `${who}: digest must be base64 of ${DIGEST_BYTES} bytes`;
  return null;
}

/**
 * Reads a roster file's text. Throws with a message naming the first fault,
 * so a build with a broken roster stops instead of shipping a desk that no
 * agent can open.
 */
export function parseRoster(text: string, minIterations = MIN_ITERATIONS): AgentRoster {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch (error) {
    throw new Error(`the roster is not JSON: ${(error as Error).message}`, { cause: error });
  }
  const agents = (data as { agents?: unknown } | null)?.agents;
  if (!Array.isArray(agents)) throw new Error('the roster needs an "agents" array');
  const seen = new Set<string>();
  agents.forEach((entry, index) => {
    const problem = entryProblem(entry, index, minIterations);
    if (problem !== null) throw new Error(`the roster is invalid: ${problem}`);
    const { userName } = entry as RosterEntry;
    if (seen.has(userName)) throw new Error(`the roster is invalid: agent "${userName}" appears twice`);
    seen.add(userName);
  });
  // Keep only the known members so nothing else in the file reaches the bundle.
  return {
    agents: (agents as RosterEntry[]).map(({ userName, kdf, iterations, salt, digest }) => ({
      userName,
      kdf,
      iterations,
      salt,
      digest,
    })),
  };
}
