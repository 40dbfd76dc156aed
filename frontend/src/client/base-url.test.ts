import { describe, expect, it } from 'vitest';
import { apiBaseUrlProblem, tokenUrlProblem } from './base-url';

const development = { allowLoopbackHttp: true };
const release = { allowLoopbackHttp: false };

describe('apiBaseUrlProblem', () => {
  it.each([
    'https://collections.example.com',
    'https://collections.example.com:8443',
    'https://10.1.2.3',
    'https://[2001:db8::1]:8443',
    'http://127.0.0.1:8787',
    'http://127.45.0.9',
    'http://[::1]:8787',
    'http://localhost:8787',
  ])('accepts %s for a development build', (value) => {
    expect(apiBaseUrlProblem(value, development)).toBeNull();
  });

  it.each([
    ['http://collections.example.com', /must use https .*loopback/],
    ['http://10.0.0.1:8787', /must use https/],
    ['http://128.0.0.1', /must use https/],
    ['http://localhost.example.com', /must use https/],
    ['http://127.0.0.1.nip.io', /must use https/],
    ['ftp://collections.example.com', /must use https/],
    ['file:///srv/collections', /must use https/],
    ['https://collections.example.com/', /origin only.*"https:\/\/collections\.example\.com"/],
    ['https://collections.example.com/api', /origin only/],
    ['https://collections.example.com?x=1', /origin only/],
    ['https://agent:secret@collections.example.com', /origin only/],
    ['https://Collections.Example.com', /write it as "https:\/\/collections\.example\.com"/],
    ['https://collections.example.com:443', /write it as "https:\/\/collections\.example\.com"/],
    ['collections.example.com', /not an address/],
    ['', /not an address/],
  ])('refuses %s', (value, message) => {
    expect(apiBaseUrlProblem(value, development)).toMatch(message);
  });

  it.each(['http://127.0.0.1:8787', 'http://localhost:8787', 'http://[::1]'])(
    'refuses plain http to %s in a release build',
    (value) => {
      expect(apiBaseUrlProblem(value, release)).toMatch(/release build accepts no plain http/);
    },
  );

  it('accepts an https origin in a release build', () => {
    expect(apiBaseUrlProblem('https://collections.orvu.example', release)).toBeNull();
  });
});

describe('tokenUrlProblem', () => {
  it.each([
    'https://login.example.com/oauth2/token',
    'https://login.example.com:8443/realms/zuvo/protocol/openid-connect/token',
    'https://login.example.com/token?tenant=orvu',
    'http://127.0.0.1:8789/api/oidc/token',
    'http://[::1]:8789/token',
  ])('accepts %s for a development build', (value) => {
    expect(tokenUrlProblem(value, development)).toBeNull();
  });

  it.each([
    ['http://login.example.com/token', /must use https/],
    ['https://desk@login.example.com/token', /no user/],
    ['https://:secret@login.example.com/token', /no user/],
    ['https://login.example.com/token#frag', /no fragment/],
    ['https://login.example.com/token#', /no fragment/],
    ['https://login.example.com', /write it as "https:\/\/login\.example\.com\/"/],
    ['https://login.example.com/a b', /write it as/],
    ['/oauth2/token', /not an address/],
  ])('refuses %s', (value, message) => {
    expect(tokenUrlProblem(value, development)).toMatch(message);
  });

  it('refuses plain http to loopback in a release build', () => {
    expect(tokenUrlProblem('http://127.0.0.1:8789/api/oidc/token', release)).toMatch(
      /release build accepts no plain http/,
    );
  });
});
