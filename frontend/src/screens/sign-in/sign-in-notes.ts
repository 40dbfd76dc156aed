import type { GrantOutcome } from '@/auth/token-grant';

// Every note the sign-in screen shows, in one place. One text for an unknown
// user and a wrong password, so the screen never tells which user names
// exist; an authority's failure names its status and nothing more.
export const SIGN_IN_NOTES = {
  checking: 'Checking credentials…',
  refused: 'User name or password not recognised.',
  unreachable: 'The sign-in service could not be reached. Check the connection and try again.',
  ended: 'Your sign-in has ended. Sign in again to continue.',
} as const;

/** The note for a sign-in the desk ended after `minutes` without activity. */
export function idleNote(minutes: number): string {
  return `Signed out after ${minutes} minute${minutes === 1 ? '' : 's'} without activity. Sign in to go on.`;
}

/** The note for an authority that answered with a status the desk cannot act on. */
export function failedNote(status: number): string {
  return `The sign-in service could not sign you in (error ${status}). Try again shortly.`;
}

/** The note for a check that did not let the agent in. */
export function outcomeNote(outcome: Exclude<GrantOutcome, { kind: 'accepted' }>): string {
  return outcome.kind === 'failed' ? failedNote(outcome.status) : SIGN_IN_NOTES[outcome.kind];
}
