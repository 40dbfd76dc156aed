import { describe, expect, it } from 'vitest';
import { agentNameFor } from './agent-name';

const base64url = (text: string) =>
  btoa(String.fromCharCode(...new TextEncoder().encode(text)))
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '');
const HEADER = base64url('{"alg":"RS256","typ":"JWT"}');
const jwt = (payload: string) => `${HEADER}.${base64url(payload)}.c2lnbmF0dXJl`;

describe('agentNameFor', () => {
  it.each([
    ['a JWT with preferred_username', jwt('{"sub":"1","preferred_username":"e.kpodo"}'), 'E.Kpodo', 'e.kpodo'],
    ['a claim with blanks inside and around, kept', jwt('{"preferred_username":" Ama  Owusu"}'), 'x', ' Ama  Owusu'],
    ['a claim beyond ASCII', jwt('{"preferred_username":"Ɛsi Ñ 🔑"}'), 'x', 'Ɛsi Ñ 🔑'],
    ['a claim whose base64url uses - and _', jwt('{"preferred_username":"??>>~~"}'), 'x', '??>>~~'],
    ['an opaque token', 'a5f1c9e0-opaque', '  e.kpodo ', 'e.kpodo'],
    ['an opaque token and a blank name', 'opaque', '   ', 'Edem Kpodo'],
    ['a JWT without the claim', jwt('{"sub":"1","name":"Edem"}'), 'e.kpodo', 'e.kpodo'],
    ['a claim that is a number', jwt('{"preferred_username":42}'), 'e.kpodo', 'e.kpodo'],
    ['a claim that is an object', jwt('{"preferred_username":{"toString":"x"}}'), 'e.kpodo', 'e.kpodo'],
    ['a claim that is empty', jwt('{"preferred_username":""}'), 'e.kpodo', 'e.kpodo'],
    ['a claim of blanks only', jwt('{"preferred_username":"  "}'), '', 'Edem Kpodo'],
    ['a payload that is not JSON', jwt('preferred_username=mallory'), 'e.kpodo', 'e.kpodo'],
    ['a payload that is JSON null', jwt('null'), 'e.kpodo', 'e.kpodo'],
    ['a payload that is a text', jwt('"preferred_username"'), 'e.kpodo', 'e.kpodo'],
    ['a payload that is an array', jwt('[{"preferred_username":"m"}]'), 'e.kpodo', 'e.kpodo'],
    ['a payload in malformed base64', `${HEADER}.eyJwcmVm!!!.sig`, 'e.kpodo', 'e.kpodo'],
    ['a payload of impossible length', `${HEADER}.eyJwc.sig`, 'e.kpodo', 'e.kpodo'],
    [
      'a payload in standard base64 with padding',
      `${HEADER}.${btoa('{"preferred_username":"m"}')}.sig`,
      'e.kpodo',
      'e.kpodo',
    ],
    ['a payload that is not UTF-8', `${HEADER}.${base64url('x')}_w.sig`, 'e.kpodo', 'e.kpodo'],
    ['two parts only', `${HEADER}.${base64url('{"preferred_username":"m"}')}`, 'e.kpodo', 'e.kpodo'],
    ['four parts', `${jwt('{"preferred_username":"m"}')}.extra`, 'e.kpodo', 'e.kpodo'],
  ])('with %s gives the name', (_what, token, typed, name) => {
    expect(agentNameFor(token, typed, 'Edem Kpodo')).toBe(name);
  });

  it('reads a claim from a large payload', () => {
    const payload = JSON.stringify({ pad: 'x'.repeat(100_000), preferred_username: 'e.kpodo' });
    expect(agentNameFor(jwt(payload), 'E.Kpodo', 'Edem Kpodo')).toBe('e.kpodo');
  });
});
