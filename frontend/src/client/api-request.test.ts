import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { beginSession, endSession, heldToken } from '@/auth/session-token';
import { SignInEndedError, apiRequest } from './api-request';

const fetchMock = vi.fn<typeof fetch>();

function answer(status: number, body: string) {
  fetchMock.mockResolvedValueOnce(new Response(body === '' ? null : body, { status }));
}

beforeEach(() => {
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  endSession();
  vi.unstubAllGlobals();
  fetchMock.mockReset();
});

describe('apiRequest', () => {
  it('sends to the service origin plus the path, with only the JSON content type', async () => {
    answer(200, '{"ok":true}');
    await expect(apiRequest('/api/summary')).resolves.toEqual({ ok: true });
    expect(fetchMock).toHaveBeenCalledWith('https://collections.test/api/summary', {
      headers: { 'Content-Type': 'application/json' },
    });
  });

  it('adds the sign-in’s token beside the content type while someone is signed in', async () => {
    beginSession({ accessToken: 'tok-1.x_y' }, vi.fn());
    answer(200, '{}');
    await apiRequest('/api/summary');
    expect(fetchMock).toHaveBeenCalledWith('https://collections.test/api/summary', {
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer tok-1.x_y' },
    });
  });

  it.each([
    ['an empty body', ''],
    ['an HTML page', '<html>Unauthorized</html>'],
    ['an error text', '{"error":"Token expired"}'],
  ])('ends the sign-in at a 401 with %s and fails with the sign-in-ended error', async (_what, body) => {
    const ended = vi.fn();
    beginSession({ accessToken: 'tok' }, ended);
    answer(401, body);
    await expect(apiRequest('/api/transactions')).rejects.toBeInstanceOf(SignInEndedError);
    expect(ended).toHaveBeenCalledTimes(1);
    expect(heldToken()).toBeNull();
  });

  it('leaves a later sign-in alone when a 401 answers a request sent under an earlier one', async () => {
    const [firstEnded, secondEnded] = [vi.fn(), vi.fn()];
    beginSession({ accessToken: 'old' }, firstEnded);
    let release!: (response: Response) => void;
    fetchMock.mockReturnValueOnce(new Promise((resolve) => (release = resolve)));
    const pending = apiRequest('/api/transactions');
    endSession();
    beginSession({ accessToken: 'new' }, secondEnded);
    release(new Response(null, { status: 401 }));
    await expect(pending).rejects.toBeInstanceOf(SignInEndedError);
    expect([firstEnded, secondEnded].map((f) => f.mock.calls.length)).toEqual([0, 0]);
    expect(heldToken()?.token).toBe('new');
  });

  it('treats a 403 as an ordinary failure that keeps the sign-in', async () => {
    const ended = vi.fn();
    beginSession({ accessToken: 'tok' }, ended);
    answer(403, '{"error":"The agent is not the signed-in user"}');
    await expect(apiRequest('/api/transactions')).rejects.toThrow(new Error('The agent is not the signed-in user'));
    expect(ended).not.toHaveBeenCalled();
    expect(heldToken()?.token).toBe('tok');
  });

  it('lays the caller’s settings over the defaults member by member', async () => {
    answer(200, '{}');
    await apiRequest('/api/transactions', { method: 'POST', body: '{}', headers: { Accept: 'text/plain' } });
    expect(fetchMock).toHaveBeenCalledWith('https://collections.test/api/transactions', {
      method: 'POST',
      body: '{}',
      headers: { Accept: 'text/plain' },
    });
  });

  it.each([
    ['an empty object', '{}', {}],
    ['null', 'null', null],
    ['an array', '[1,2]', [1, 2]],
  ])('hands a success with %s on unexamined', async (_what, body, expected) => {
    answer(200, body);
    await expect(apiRequest('/api/x')).resolves.toEqual(expected);
  });

  it.each([
    [404, '{"error":"Invoice not found"}', 'Invoice not found'],
    [409, '{"error":""}', ''],
    [500, '{"error":"Database unavailable","detail":"x"}', 'Database unavailable'],
    [404, '{}', 'Request failed: 404'],
    [404, 'null', 'Request failed: 404'],
    [400, '{"error":null}', 'Request failed: 400'],
    [503, '42', 'Request failed: 503'],
    [502, '["error"]', 'Request failed: 502'],
    // An error member that is no text would read "[object Object]" or a bare number.
    [500, '{"error":{"code":17,"text":"Disk full"}}', 'Request failed: 500'],
    [500, '{"error":42}', 'Request failed: 500'],
    [409, '{"error":["Invoice already paid"]}', 'Request failed: 409'],
    [400, '{"error":false}', 'Request failed: 400'],
  ])('fails a %i answer with body %s with the message %j', async (status, body, message) => {
    answer(status, body);
    const failure = await apiRequest('/api/x').then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(message);
  });

  it('passes a long error text on whole', async () => {
    const text = 'Amount above the balance due. '.repeat(5_000);
    answer(409, JSON.stringify({ error: text }));
    await expect(apiRequest('/api/x')).rejects.toThrow(new Error(text));
  });

  it.each([
    [200, ''],
    [200, 'not json'],
    [500, '<html><body>Bad gateway</body></html>'],
    [404, ''],
  ])(
    'fails a %i answer whose body %j is not JSON with the parse failure, whatever the status',
    async (status, body) => {
      answer(status, body);
      const failure = (await apiRequest('/api/x').catch((error: unknown) => error)) as Error;
      expect(failure).toBeInstanceOf(SyntaxError);
      expect(failure.message).not.toMatch(/^Request failed/);
    },
  );

  it('fails a transport failure with the platform’s message', async () => {
    fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    await expect(apiRequest('/api/x')).rejects.toThrow(new TypeError('Failed to fetch'));
  });
});
