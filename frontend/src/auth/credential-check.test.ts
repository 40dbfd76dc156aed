// @vitest-environment node
import { pbkdf2Sync } from 'node:crypto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createCredentialCheck, verifyCredentials } from './credential-check';
import type { AgentRoster, RosterEntry } from './roster';

// A low iteration count keeps the tests quick; the check is given the same floor.
const ITERATIONS = 1000;

function entry(userName: string, password: string, iterations = ITERATIONS): RosterEntry {
  const salt = Buffer.from(`salt-of-${userName}`.padEnd(16, '.'));
  return {
    userName,
    kdf: 'pbkdf2-sha256',
    iterations,
    salt: salt.toString('base64'),
    digest: pbkdf2Sync(password, salt, iterations, 32, 'sha256').toString('base64'),
  };
}

const ROSTER: AgentRoster = { agents: [entry('e.kpodo', 'zuvo-demo-2026'), entry('a.mensah', 'another-pass-99')] };
const check = createCredentialCheck(ROSTER, ITERATIONS);

function flipFirstBit(base64: string): string {
  const bytes = Buffer.from(base64, 'base64');
  bytes[0]! ^= 1;
  return bytes.toString('base64');
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('createCredentialCheck', () => {
  it.each([
    ['the right name and password', 'e.kpodo', 'zuvo-demo-2026', true],
    ['another agent', 'a.mensah', 'another-pass-99', true],
    ['a wrong password', 'e.kpodo', 'zuvo-demo-2027', false],
    ['another agent’s password', 'e.kpodo', 'another-pass-99', false],
    ['an empty password', 'e.kpodo', '', false],
    ['an unknown name', 'k.owusu', 'zuvo-demo-2026', false],
    ['a name in other case', 'E.Kpodo', 'zuvo-demo-2026', false],
    ['a blank name', '', 'zuvo-demo-2026', false],
  ])('with %s answers %s', async (_what, userName, password, accepted) => {
    expect(await check(userName, password)).toBe(accepted);
  });

  const good = entry('e.kpodo', 'zuvo-demo-2026');
  it.each<[string, Partial<RosterEntry>]>([
    ['a changed digest', { digest: flipFirstBit(good.digest) }],
    ['a changed salt', { salt: flipFirstBit(good.salt) }],
    ['a changed iteration count', { iterations: ITERATIONS + 1 }],
    ['too few iterations', { iterations: ITERATIONS - 1 }],
    ['a fractional iteration count', { iterations: ITERATIONS + 0.5 }],
    ['another scheme', { kdf: 'pbkdf2-sha1' }],
    ['a short digest', { digest: Buffer.from(good.digest, 'base64').subarray(0, 31).toString('base64') }],
    ['a digest that is not base64', { digest: `${good.digest.slice(0, -2)}!=` }],
    ['a short salt', { salt: Buffer.alloc(8).toString('base64') }],
  ])('refuses the right password against an entry with %s', async (_what, change) => {
    const tampered = createCredentialCheck({ agents: [{ ...good, ...change }] }, ITERATIONS);
    expect(await tampered('e.kpodo', 'zuvo-demo-2026')).toBe(false);
  });

  it('does the same derivation work for an unknown name as for a known one', async () => {
    const derive = vi.spyOn(crypto.subtle, 'deriveBits');
    const heavy = createCredentialCheck({ agents: [entry('e.kpodo', 'zuvo-demo-2026', 3000)] }, ITERATIONS);
    await heavy('e.kpodo', 'wrong');
    await heavy('nobody', 'wrong');
    const iterations = derive.mock.calls.map(([params]) => (params as Pbkdf2Params).iterations);
    expect(iterations).toEqual([3000, 3000]);
  });

  it('takes the first entry of a name that appears twice', async () => {
    const twice = createCredentialCheck(
      { agents: [entry('e.kpodo', 'first-pass-0001'), entry('e.kpodo', 'second-pass-02')] },
      ITERATIONS,
    );
    expect(await twice('e.kpodo', 'first-pass-0001')).toBe(true);
    expect(await twice('e.kpodo', 'second-pass-02')).toBe(false);
  });

  it('reads the roster when made, not again on each attempt', async () => {
    const made = createCredentialCheck(ROSTER, ITERATIONS);
    const decode = vi.spyOn(globalThis, 'atob');
    expect(await made('e.kpodo', 'zuvo-demo-2026')).toBe(true);
    expect(await made('a.mensah', 'wrong')).toBe(false);
    expect(decode).not.toHaveBeenCalled();
  });

  it('stays closed when the platform refuses to derive', async () => {
    vi.spyOn(crypto.subtle, 'deriveBits').mockRejectedValue(new Error('not allowed'));
    expect(await check('e.kpodo', 'zuvo-demo-2026')).toBe(false);
  });
});

describe('verifyCredentials', () => {
  it('checks against the roster built in, which the tests leave empty', async () => {
    expect(await verifyCredentials('e.kpodo', 'zuvo-demo-2026')).toBe(false);
  });
});
