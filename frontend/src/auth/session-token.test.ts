import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { beginSession, endSession, heldToken, tokenRefused } from './session-token';
import type { GrantOutcome, TokenGrant } from './token-grant';
import { refreshGrant } from './token-grant';

vi.mock('./token-grant', () => ({ refreshGrant: vi.fn() }));
const renewal = vi.mocked(refreshGrant);

/** A renewal answer the test hands over when it chooses. */
function heldBack() {
  let answer!: (outcome: GrantOutcome) => void;
  renewal.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
  return (outcome: GrantOutcome) => answer(outcome);
}

const accepted = (grant: TokenGrant): GrantOutcome => ({ kind: 'accepted', grant });
const token = () => heldToken()?.token ?? null;

beforeEach(() => {
  vi.useFakeTimers();
  renewal.mockReset();
});

afterEach(() => {
  endSession();
  vi.useRealTimers();
});

describe('session token', () => {
  it('holds the token of the sign-in under way and forgets it, with its renewal, at sign out', async () => {
    expect(heldToken()).toBeNull();
    beginSession({ accessToken: 'A', refreshToken: 'R', expiresIn: 300 }, vi.fn());
    expect(token()).toBe('A');
    endSession();
    expect(heldToken()).toBeNull();
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(renewal).not.toHaveBeenCalled();
  });

  it('renews a minute before expiry, replaces the token and the refresh token, and renews again', async () => {
    beginSession({ accessToken: 'A', refreshToken: 'R1', expiresIn: 300 }, vi.fn());
    renewal.mockResolvedValueOnce(accepted({ accessToken: 'B', refreshToken: 'R2', expiresIn: 120 }));
    await vi.advanceTimersByTimeAsync(239_999);
    expect(renewal).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(renewal).toHaveBeenCalledExactlyOnceWith('R1');
    expect(token()).toBe('B');
    renewal.mockResolvedValueOnce(accepted({ accessToken: 'C' }));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(renewal).toHaveBeenLastCalledWith('R2');
    expect(token()).toBe('C');
  });

  it('keeps the refresh token when the renewal gives none, and stops renewing when no lifetime is given', async () => {
    beginSession({ accessToken: 'A', refreshToken: 'R1', expiresIn: 65 }, vi.fn());
    renewal.mockResolvedValueOnce(accepted({ accessToken: 'B', expiresIn: 65 }));
    renewal.mockResolvedValueOnce(accepted({ accessToken: 'C' }));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(renewal.mock.calls).toEqual([['R1'], ['R1']]);
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(renewal).toHaveBeenCalledTimes(2);
    expect(token()).toBe('C');
  });

  it.each([
    ['no refresh token', { accessToken: 'A', expiresIn: 300 }],
    ['no lifetime', { accessToken: 'A', refreshToken: 'R' }],
  ])('does not renew a token with %s', async (_what, grant) => {
    beginSession(grant, vi.fn());
    await vi.advanceTimersByTimeAsync(86_400_000);
    expect(renewal).not.toHaveBeenCalled();
    expect(token()).toBe('A');
  });

  it.each([
    ['a lifetime shorter than the margin', 30, 5_000],
    ['a lifetime of zero', 0, 5_000],
    ['a negative lifetime', -100, 5_000],
    ['a lifetime beyond what a timer holds', 1e12, 2 ** 31 - 1],
  ])('waits a sane time with %s', async (_what, expiresIn, delayMs) => {
    beginSession({ accessToken: 'A', refreshToken: 'R', expiresIn }, vi.fn());
    renewal.mockResolvedValue(accepted({ accessToken: 'B' }));
    await vi.advanceTimersByTimeAsync(delayMs - 1);
    expect(renewal).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(renewal).toHaveBeenCalledTimes(1);
  });

  it('runs one renewal at a time, however long the authority takes', async () => {
    beginSession({ accessToken: 'A', refreshToken: 'R', expiresIn: 10 }, vi.fn());
    const answer = heldBack();
    await vi.advanceTimersByTimeAsync(600_000);
    expect(renewal).toHaveBeenCalledTimes(1);
    answer(accepted({ accessToken: 'B', expiresIn: 10 }));
    renewal.mockResolvedValue(accepted({ accessToken: 'C' }));
    await vi.advanceTimersByTimeAsync(5_000);
    expect(renewal).toHaveBeenCalledTimes(2);
  });

  it.each<[string, GrantOutcome]>([
    ['refused', { kind: 'refused' }],
    ['unreachable', { kind: 'unreachable' }],
    ['failed', { kind: 'failed', status: 500 }],
  ])('ends the sign-in once when the renewal is %s', async (_what, outcome) => {
    const ended = vi.fn();
    beginSession({ accessToken: 'A', refreshToken: 'R', expiresIn: 100 }, ended);
    renewal.mockResolvedValueOnce(outcome);
    await vi.advanceTimersByTimeAsync(40_000);
    expect(ended).toHaveBeenCalledTimes(1);
    expect(heldToken()).toBeNull();
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(renewal).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['sign out', () => endSession()],
    ['another sign-in', () => beginSession({ accessToken: 'N', refreshToken: 'RN', expiresIn: 3600 }, vi.fn())],
  ])('drops a renewal answer that arrives after %s', async (_what, between) => {
    const ended = vi.fn();
    beginSession({ accessToken: 'A', refreshToken: 'R', expiresIn: 100 }, ended);
    const answer = heldBack();
    await vi.advanceTimersByTimeAsync(40_000);
    between();
    const after = token();
    answer(accepted({ accessToken: 'STALE', refreshToken: 'STALE-R', expiresIn: 10 }));
    await vi.advanceTimersByTimeAsync(5_000);
    expect(token()).toBe(after);
    expect(renewal).toHaveBeenCalledTimes(1);
    expect(ended).not.toHaveBeenCalled();
  });

  it('ends the sign-in at a refusal of its current token only', () => {
    const ended = vi.fn();
    beginSession({ accessToken: 'A' }, ended);
    const first = heldToken();
    expect(tokenRefused(first)).toBe(true);
    expect(ended).toHaveBeenCalledTimes(1);
    expect(heldToken()).toBeNull();
    expect(tokenRefused(first)).toBe(true);
    expect(ended).toHaveBeenCalledTimes(1);
  });

  it('lets a refusal of an earlier sign-in’s token leave the next sign-in alone', () => {
    const firstEnded = vi.fn();
    const secondEnded = vi.fn();
    beginSession({ accessToken: 'A' }, firstEnded);
    const old = heldToken();
    beginSession({ accessToken: 'A' }, secondEnded);
    expect(tokenRefused(old)).toBe(true);
    expect(tokenRefused(null)).toBe(true);
    expect([firstEnded, secondEnded].map((f) => f.mock.calls.length)).toEqual([0, 0]);
    expect(token()).toBe('A');
  });

  it('keeps the sign-in when the refused token was already replaced by a renewal', async () => {
    const ended = vi.fn();
    beginSession({ accessToken: 'A', refreshToken: 'R', expiresIn: 100 }, ended);
    const beforeRenewal = heldToken();
    renewal.mockResolvedValueOnce(accepted({ accessToken: 'B' }));
    await vi.advanceTimersByTimeAsync(40_000);
    expect(tokenRefused(beforeRenewal)).toBe(false);
    expect(ended).not.toHaveBeenCalled();
    expect(token()).toBe('B');
  });
});
