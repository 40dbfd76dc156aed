// The access token of the sign-in under way, held in this module's memory
// only: never in storage, cookies or a log. It belongs to one sign-in: "Sign
// out" forgets it with its refresh token, and a renewal or a refusal that
// arrives for an earlier sign-in changes nothing.
import { refreshGrant, type TokenGrant } from './token-grant';

/** Renew this long before the token expires... */
const RENEWAL_MARGIN_S = 60;
/** ...but never sooner than this after it was granted, however short its life. */
const MIN_RENEWAL_DELAY_S = 5;
// Timers count in a signed 32-bit number of milliseconds; a longer delay
// would fire at once. A token that lives longer is renewed early instead.
const LONGEST_TIMER_MS = 2 ** 31 - 1;

interface Session {
  accessToken: string;
  refreshToken: string | undefined;
  timer: ReturnType<typeof setTimeout> | undefined;
  /** Brings the sign-in screen back when the authority or the service ends the sign-in. */
  onEnded: () => void;
}

let session: Session | null = null;

/** The token a request is sent with, and the sign-in it belongs to. */
export interface HeldToken {
  readonly token: string;
  readonly owner: object;
}

/** Holds the token of a new sign-in, forgetting any earlier one, and plans its renewal. */
export function beginSession(grant: TokenGrant, onEnded: () => void): void {
  endSession();
  session = { accessToken: grant.accessToken, refreshToken: grant.refreshToken, timer: undefined, onEnded };
  planRenewal(session, grant.expiresIn);
}

/** Forgets the token and its refresh token and cancels the renewal: "Sign out". */
export function endSession(): void {
  if (session?.timer !== undefined) clearTimeout(session.timer);
  session = null;
}

/** The token to send now, or null while nobody is signed in. */
export function heldToken(): HeldToken | null {
  return session === null ? null : { token: session.accessToken, owner: session };
}

/**
 * The service refused `held` (401): when it is still the token of the sign-in
 * under way, that sign-in ends and the sign-in screen comes back. Answers
 * whether the sign-in `held` belongs to is over; it is not when a renewal
 * has replaced the refused token meanwhile.
 */
export function tokenRefused(held: HeldToken | null): boolean {
  const current = session;
  if (current === null || held?.owner !== current) return true;
  if (held.token !== current.accessToken) return false;
  endSession();
  current.onEnded();
  return true;
}

function planRenewal(owner: Session, expiresIn: number | undefined): void {
  if (expiresIn === undefined || owner.refreshToken === undefined) return;
  const delayMs = Math.max(MIN_RENEWAL_DELAY_S, expiresIn - RENEWAL_MARGIN_S) * 1000;
  owner.timer = setTimeout(() => void renew(owner), Math.min(delayMs, LONGEST_TIMER_MS));
}

/** One renewal at a time: the next is planned only when this one's answer is in. */
async function renew(owner: Session): Promise<void> {
  owner.timer = undefined;
  const outcome = await refreshGrant(owner.refreshToken!);
  // Signed out, or another sign-in, while the renewal was under way.
  if (owner !== session) return;
  if (outcome.kind !== 'accepted') {
    tokenRefused({ token: owner.accessToken, owner });
    return;
  }
  owner.accessToken = outcome.grant.accessToken;
  if (outcome.grant.refreshToken !== undefined) owner.refreshToken = outcome.grant.refreshToken;
  planRenewal(owner, outcome.grant.expiresIn);
}
