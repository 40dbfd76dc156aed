import { describe, expect, it } from 'vitest';
import { parseRoster } from './roster';

const GOOD = {
  userName: 'e.kpodo',
  kdf: 'pbkdf2-sha256',
  iterations: 600_000,
  salt: btoa('0123456789abcdef'),
  digest: btoa('0123456789abcdef0123456789abcdef'),
};

const rosterText = (...agents: unknown[]) => JSON.stringify({ agents });

describe('parseRoster', () => {
  it('keeps the known members of every agent and nothing else', () => {
    const roster = parseRoster(JSON.stringify({ agents: [{ ...GOOD, password: 'plain!' }], note: 'x' }));
    expect(roster).toEqual({ agents: [GOOD] });
  });

  it.each([
    ['text that is not JSON', '{agents:', /not JSON/],
    ['no agents array', '{"agents":{}}', /"agents" array/],
    ['null', 'null', /"agents" array/],
    ['an agent that is not an object', rosterText(7), /agent 1 is not an object/],
    ['a blank user name', rosterText({ ...GOOD, userName: ' ' }), /agent 1 needs a userName/],
    ['blanks around a user name', rosterText({ ...GOOD, userName: ' e.kpodo' }), /agent 1 needs a userName/],
    ['another scheme', rosterText({ ...GOOD, kdf: 'sha256' }), /"e.kpodo": kdf/],
    ['too few iterations', rosterText({ ...GOOD, iterations: 599_999 }), /at least 600000/],
    ['iterations as text', rosterText({ ...GOOD, iterations: '600000' }), /iterations/],
    ['a short salt', rosterText({ ...GOOD, salt: btoa('short') }), /salt/],
    ['a salt that is not base64', rosterText({ ...GOOD, salt: 'not base64!' }), /salt/],
    ['a long digest', rosterText({ ...GOOD, digest: btoa('x'.repeat(33)) }), /digest must be base64 of 32 bytes/],
    ['an agent twice', rosterText(GOOD, { ...GOOD }), /"e.kpodo" appears twice/],
  ])('refuses %s', (_what, text, message) => {
    expect(() => parseRoster(text)).toThrow(message);
  });

  it('accepts fewer iterations when the caller lowers the floor', () => {
    expect(parseRoster(rosterText({ ...GOOD, iterations: 1000 }), 1000).agents).toHaveLength(1);
  });
});
