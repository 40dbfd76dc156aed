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
export function decodeBase64(text: string): Uint8Array<ArrayBuffer> | null {
  if (!/^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/.test(text)) return null;
  const binary = atob(text);
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

/** What a sound entry holds for checking a password: its salt and digest decoded. */
export interface EntryVerifier {
  salt: Uint8Array<ArrayBuffer>;
  iterations: number;
  digest: Uint8Array<ArrayBuffer>;
}

/**
 * Reads the derivation members of one roster entry: the decoded salt, digest
 * and iteration count, or a text naming the first member that breaks the
 * rules. The build's check and the sign-in check both use it, so the two
 * cannot disagree on what a sound entry is.
 */
export function readEntry(
  entry: Readonly<Partial<Record<keyof RosterEntry, unknown>>>,
  minIterations: number,
): EntryVerifier | string {
  if (entry.kdf !== ROSTER_KDF) return `kdf must be "${ROSTER_KDF}"`;
  const { iterations } = entry;
  if (typeof iterations !== 'number' || !Number.isSafeInteger(iterations) || iterations < minIterations) {
    return `iterations must be a whole number of at least ${minIterations}`;
  }
  const salt = typeof entry.salt === 'string' ? decodeBase64(entry.salt) : null;
  if (salt === null || salt.length < SALT_BYTES) return `salt must be base64 of at least ${SALT_BYTES} bytes`;
  const digest = typeof entry.digest === 'string' ? decodeBase64(entry.digest) : null;
  if (digest === null || digest.length !== DIGEST_BYTES) return `digest must be base64 of ${DIGEST_BYTES} bytes`;
  return { salt, iterations, digest };
}

function entryProblem(entry: unknown, index: number, minIterations: number): string | null {
  const where = `agent ${index + 1}`;
  if (typeof entry !== 'object' || entry === null) return `${where} is not an object`;
  const e = entry as Partial<Record<keyof RosterEntry, unknown>>;
  if (typeof e.userName !== 'string' || e.userName.trim() === '' || e.userName.trim() !== e.userName) {
    return `${where} needs a userName with no surrounding blanks`;
  }
  const read = readEntry(e, minIterations);
  return typeof read === 'string' ? `agent "${e.userName}": ${read}` : null;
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
