import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AuthSettings } from './auth-settings';
import { type GrantOutcome, passwordGrant, refreshGrant } from './token-grant';

const fetchMock = vi.fn<typeof fetch>();

beforeEach(() => {
  vi.stubGlobal('fetch', fetchMock);
  fetchMock.mockResolvedValue(new Response('{"access_token":"tok"}', { status: 200 }));
});

afterEach(() => {
  vi.unstubAllGlobals();
  fetchMock.mockReset();
});

const SETTINGS: AuthSettings = {
  tokenUrl: 'https://login.test/oauth2/token',
  clientId: 'zuvo-desk',
  scope: 'zuvo-collections openid',
};

/** The one request sent: its address, its settings, and its body as the wire carries it. */
async function sentRequest() {
  expect(fetchMock).toHaveBeenCalledTimes(1);
  const [url, init] = fetchMock.mock.calls[0]!;
  const request = new Request(url as string, init);
  return { url, init: init!, contentType: request.headers.get('content-type'), body: await request.text() };
}

describe('passwordGrant', () => {
  it('posts the form in order to the token endpoint, with no cookies, no cache and no header of its own', async () => {
    await passwordGrant('e.kpodo', 'zuvo-demo-2026', SETTINGS);
    const { url, init, contentType, body } = await sentRequest();
    expect(url).toBe('https://login.test/oauth2/token');
    expect(init).toEqual({ method: 'POST', body: expect.any(URLSearchParams), credentials: 'omit', cache: 'no-store' });
    expect(contentType).toBe('application/x-www-form-urlencoded;charset=UTF-8');
    expect(body).toBe(
      'grant_type=password&username=e.kpodo&password=zuvo-demo-2026&client_id=zuvo-desk&scope=zuvo-collections+openid',
    );
  });

  it.each([
    ['no client id', { clientId: '' }, 'grant_type=password&username=u&password=p&scope=zuvo-collections+openid'],
    ['no scope', { scope: '' }, 'grant_type=password&username=u&password=p&client_id=zuvo-desk'],
    ['neither', { clientId: '', scope: '' }, 'grant_type=password&username=u&password=p'],
  ])('leaves out what is not set: %s', async (_what, change, expected) => {
    await passwordGrant('u', 'p', { ...SETTINGS, ...change });
    expect((await sentRequest()).body).toBe(expected);
  });

  it.each([
    ['form separators', 'a&b=c+d e', 'a%26b%3Dc%2Bd+e'],
    ['a fake extra member', 'x&grant_type=client_credentials', 'x%26grant_type%3Dclient_credentials'],
    ['unicode', 'Ɛsi 🔑 ñ', '%C6%90si+%F0%9F%94%91+%C3%B1'],
    ['a line break and a percent', 'a\r\n%41', 'a%0D%0A%2541'],
  ])('encodes a password with %s as one form value', async (_what, password, encoded) => {
    await passwordGrant('e.kpodo', password, SETTINGS);
    const { body } = await sentRequest();
    expect(body).toBe(
      `grant_type=password&username=e.kpodo&password=${encoded}&client_id=zuvo-desk&scope=zuvo-collections+openid`,
    );
    expect(new URLSearchParams(body).getAll('password')).toEqual([password]);
    expect(new URLSearchParams(body).getAll('grant_type')).toEqual(['password']);
  });

  it('sends a 10 KB password whole, and the user name as given', async () => {
    const password = 'p&ß='.repeat(2_560);
    await passwordGrant('Ama Owusu', password, SETTINGS);
    const form = new URLSearchParams((await sentRequest()).body);
    expect(form.get('password')).toBe(password);
    expect(form.get('username')).toBe('Ama Owusu');
  });

  const ok = (body: string) => new Response(body, { status: 200 });
  it.each<[string, () => Promise<Response>, GrantOutcome]>([
    [
      'a token alone',
      async () => ok('{"access_token":"abc.def-_~+/="}'),
      { kind: 'accepted', grant: { accessToken: 'abc.def-_~+/=' } },
    ],
    [
      'a token with renewal members and others',
      async () => ok('{"access_token":"a","token_type":"bearer","refresh_token":"r","expires_in":3600,"scope":"x"}'),
      { kind: 'accepted', grant: { accessToken: 'a', refreshToken: 'r', expiresIn: 3600 } },
    ],
    [
      'an empty refresh token',
      async () => ok('{"access_token":"a","refresh_token":""}'),
      { kind: 'accepted', grant: { accessToken: 'a' } },
    ],
    ['400 invalid_grant', async () => new Response('{"error":"invalid_grant"}', { status: 400 }), { kind: 'refused' }],
    ['401 with any body', async () => new Response('<html>no</html>', { status: 401 }), { kind: 'refused' }],
    ['403 with an empty body', async () => new Response(null, { status: 403 }), { kind: 'refused' }],
    [
      '400 invalid_client',
      async () => new Response('{"error":"invalid_client"}', { status: 400 }),
      { kind: 'failed', status: 400 },
    ],
    [
      '400 invalid_scope',
      async () => new Response('{"error":"invalid_scope"}', { status: 400 }),
      { kind: 'failed', status: 400 },
    ],
    ['400 without JSON', async () => new Response('invalid_grant', { status: 400 }), { kind: 'failed', status: 400 }],
    ['404', async () => new Response('{"error":"invalid_grant"}', { status: 404 }), { kind: 'failed', status: 404 }],
    ['503', async () => new Response('', { status: 503 }), { kind: 'failed', status: 503 }],
    ['a fetch that throws', () => Promise.reject(new TypeError('Failed to fetch')), { kind: 'unreachable' }],
    ['200 that is not JSON', async () => ok('<html>login</html>'), { kind: 'unreachable' }],
    ['200 empty', async () => ok(''), { kind: 'unreachable' }],
    ['200 null', async () => ok('null'), { kind: 'unreachable' }],
    ['200 an array', async () => ok('[{"access_token":"a"}]'), { kind: 'unreachable' }],
    ['200 without a token', async () => ok('{"token":"a"}'), { kind: 'unreachable' }],
    ['200 an empty token', async () => ok('{"access_token":""}'), { kind: 'unreachable' }],
    ['200 a token that is a number', async () => ok('{"access_token":12345}'), { kind: 'unreachable' }],
    ['200 a token with a line break', async () => ok('{"access_token":"a\\r\\nX-Evil: 1"}'), { kind: 'unreachable' }],
    ['200 a token with a blank', async () => ok('{"access_token":"a b"}'), { kind: 'unreachable' }],
    ['200 a token beyond ASCII', async () => ok('{"access_token":"tökén"}'), { kind: 'unreachable' }],
    [
      '200 a refresh token that is no text',
      async () => ok('{"access_token":"a","refresh_token":7}'),
      { kind: 'unreachable' },
    ],
    ['200 a lifetime as text', async () => ok('{"access_token":"a","expires_in":"3600"}'), { kind: 'unreachable' }],
  ])('sorts %s', async (_what, answer, outcome) => {
    fetchMock.mockReset().mockImplementation(answer);
    expect(await passwordGrant('e.kpodo', 'secret', SETTINGS)).toEqual(outcome);
  });

  it('counts a body that breaks off mid-way as unreachable', async () => {
    const body = new ReadableStream({
      start(controller) {
        controller.enqueue(new TextEncoder().encode('{"access_'));
        controller.error(new TypeError('network error'));
      },
    });
    fetchMock.mockReset().mockResolvedValue(new Response(body, { status: 200 }));
    expect(await passwordGrant('e.kpodo', 'secret', SETTINGS)).toEqual({ kind: 'unreachable' });
  });

  it('never carries the password in an outcome, whatever the answer', async () => {
    const password = 'hunter2-unique-Ʃ';
    for (const status of [200, 400, 401, 500]) {
      fetchMock
        .mockReset()
        .mockResolvedValue(new Response(JSON.stringify({ error: password, access_token: 'a' }), { status }));
      expect(JSON.stringify(await passwordGrant('e.kpodo', password, SETTINGS))).not.toContain('hunter2');
    }
  });
});

describe('refreshGrant', () => {
  it('posts the refresh token and the client id, without a password or a scope', async () => {
    await refreshGrant('r+/=&1', SETTINGS);
    const { url, init, body } = await sentRequest();
    expect(url).toBe(SETTINGS.tokenUrl);
    expect(init).toMatchObject({ method: 'POST', credentials: 'omit', cache: 'no-store' });
    expect(body).toBe('grant_type=refresh_token&refresh_token=r%2B%2F%3D%261&client_id=zuvo-desk');
  });

  it('names no client when none is set', async () => {
    await refreshGrant('r', { ...SETTINGS, clientId: '' });
    expect((await sentRequest()).body).toBe('grant_type=refresh_token&refresh_token=r');
  });
});
