// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { DEV_API_BASE_URL, DEV_AUTH_TOKEN_URL, readBuildSettings } from './build-settings';

const development = { release: false };
const release = { release: true };
const API = 'https://collections.orvu.example';
const TOKEN = 'https://login.orvu.example/oauth2/token';
const RELEASE = { API_BASE_URL: API, AUTH_TOKEN_URL: TOKEN, AUTH_CLIENT_ID: 'zuvo-desk' };

describe('readBuildSettings', () => {
  it('falls back to the local service and the demo authority in a development build', () => {
    expect(readBuildSettings({}, development)).toEqual({
      apiBaseUrl: DEV_API_BASE_URL,
      authTokenUrl: DEV_AUTH_TOKEN_URL,
      authClientId: '',
      authScope: 'zuvo-collections',
      idleLockMinutes: 15,
    });
  });

  it.each([
    ['every setting', { ...RELEASE, AUTH_SCOPE: 'zuvo-collections openid' }, 'zuvo-collections openid'],
    ['no scope', RELEASE, ''],
  ])('takes the settings as given in a release build, with %s', (_what, env, scope) => {
    expect(readBuildSettings(env, release)).toEqual({
      apiBaseUrl: API,
      authTokenUrl: TOKEN,
      authClientId: 'zuvo-desk',
      authScope: scope,
      idleLockMinutes: 15,
    });
  });

  it.each([
    ['a token endpoint with a query', { AUTH_TOKEN_URL: 'https://login.example/token?realm=desk' }],
    ['a client id with blanks', { AUTH_CLIENT_ID: 'Zuvo Desk 1' }],
    ['a scope with symbols', { AUTH_SCOPE: 'a:b/c!#$' }],
  ])('accepts %s', (_what, env) => {
    expect(() => readBuildSettings(env, development)).not.toThrow();
  });

  it.each([
    ['0, no lock', '0', 0],
    ['5', '5', 5],
    ['a day', '1440', 1440],
    ['an empty value, the default', '', 15],
  ])('takes IDLE_LOCK_MINUTES of %s in a development and a release build', (_what, value, minutes) => {
    expect(readBuildSettings({ IDLE_LOCK_MINUTES: value }, development).idleLockMinutes).toBe(minutes);
    expect(readBuildSettings({ ...RELEASE, IDLE_LOCK_MINUTES: value }, release).idleLockMinutes).toBe(minutes);
  });

  it.each(['-5', '1.5', '15.0', ' 15', '15 ', '1e3', '0x10', 'fifteen', '1441', '99999999999999999999999', '١٥'])(
    'refuses IDLE_LOCK_MINUTES %j, naming the setting and what it takes',
    (value) => {
      expect(() => readBuildSettings({ IDLE_LOCK_MINUTES: value }, development)).toThrow(
        /^IDLE_LOCK_MINUTES ".*" must be a whole number of minutes from 0 \(no lock\) to 1440/,
      );
    },
  );

  it.each([
    ['no service address', { ...RELEASE, API_BASE_URL: undefined }, release, /release build needs API_BASE_URL/],
    ['an empty service address', { ...RELEASE, API_BASE_URL: '' }, release, /release build needs API_BASE_URL/],
    ['no token endpoint', { ...RELEASE, AUTH_TOKEN_URL: undefined }, release, /release build needs AUTH_TOKEN_URL/],
    ['no client id', { ...RELEASE, AUTH_CLIENT_ID: '' }, release, /release build needs AUTH_CLIENT_ID/],
    ['loopback http to the service', { ...RELEASE, API_BASE_URL: DEV_API_BASE_URL }, release, /no plain http/],
    ['loopback http to the authority', { ...RELEASE, AUTH_TOKEN_URL: DEV_AUTH_TOKEN_URL }, release, /no plain http/],
    ['http to another host', { API_BASE_URL: 'http://10.0.0.5' }, development, /API_BASE_URL.*must use https/],
    ['an authority over http', { AUTH_TOKEN_URL: 'http://login.example/token' }, development, /must use https/],
    ['a token endpoint with a user', { AUTH_TOKEN_URL: 'https://desk:pw@login.example/t' }, development, /no user/],
    ['a token endpoint with a fragment', { AUTH_TOKEN_URL: 'https://login.example/token#x' }, development, /fragment/],
    ['an empty fragment', { AUTH_TOKEN_URL: 'https://login.example/token#' }, development, /fragment/],
    ['a token endpoint that is no address', { AUTH_TOKEN_URL: 'login/token' }, development, /not an address/],
    ['a token endpoint written loosely', { AUTH_TOKEN_URL: 'https://Login.Example/token' }, development, /write it as/],
    ['a client id with a line break', { AUTH_CLIENT_ID: 'desk\nX-Evil: 1' }, development, /AUTH_CLIENT_ID/],
    ['a client id beyond ASCII', { AUTH_CLIENT_ID: 'dësk' }, development, /AUTH_CLIENT_ID/],
    ['a scope with a quote', { AUTH_SCOPE: 'zuvo"x' }, development, /AUTH_SCOPE/],
    ['a scope with two blanks', { AUTH_SCOPE: 'a  b' }, development, /AUTH_SCOPE/],
    ['a scope ending in a blank', { AUTH_SCOPE: 'a ' }, development, /AUTH_SCOPE/],
  ])('refuses %s', (_what, env, context, message) => {
    expect(() => readBuildSettings(env, context)).toThrow(message);
  });
});
