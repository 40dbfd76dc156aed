// The desk against a fake network: the token authority and the Collections
// service answer through one fetch stand-in that records every request, so
// the tests see what the desk sends where, in which order and with which token.
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AgentDesk } from './agent-desk';
import {
  invoice,
  lookupField,
  receiptShows,
  recordButton,
  shownReceipt,
  signIn,
  transaction,
} from './test-support/desk-harness';
import { DESK_TEST_MS } from '@/test-limits';

// The idle limit the desk is built with, 15 unless a test sets another.
const idleLimit = vi.hoisted(() => ({ minutes: 15 }));
vi.mock('@/auth/auth-settings', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/auth/auth-settings')>()),
  get IDLE_LOCK_MINUTES() {
    return idleLimit.minutes;
  },
}));

const TOKEN_URL = 'https://login.test/oauth2/token';
const SERVICE = 'https://collections.test';
const ENDED = 'Your sign-in has ended. Sign in again to continue.';
const IDLE = 'Signed out after 15 minutes without activity. Sign in to go on.';
const MINUTE = 60_000;
// Form separators, a blank and text beyond ASCII: it must not show up in any
// form, raw or encoded, anywhere but the token request.
const PASSWORD = 'Pa$$ w0rd&=+Ɛ';

interface Sent {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string;
}

type Answer = (request: Sent) => Response | Promise<Response>;

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

let sent: Sent[];
/** What the authority answers next; each grant takes the first of the queue, or a fresh opaque token. */
let grants: Answer[];
let service: Answer;
let tokensIssued: number;

function defaultService(request: Sent): Response {
  const path = request.url.slice(SERVICE.length);
  if (path === '/api/transactions' && request.method === 'GET') return json([]);
  if (path.startsWith('/api/invoices/')) return json(invoice());
  if (path === '/api/transactions' && request.method === 'POST') return json(transaction({ id: 'TXN-00042' }), 201);
  if (path.startsWith('/api/transactions/')) return json(transaction({ id: 'TXN-00007' }));
  return json({ error: 'Not found' }, 404);
}

beforeEach(() => {
  sent = [];
  grants = [];
  tokensIssued = 0;
  service = defaultService;
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
      const request = new Request(input, init);
      const record: Sent = {
        url: request.url,
        method: request.method,
        headers: Object.fromEntries(request.headers),
        body: await request.text(),
      };
      sent.push(record);
      if (record.url === TOKEN_URL) {
        const next = grants.shift();
        if (next !== undefined) return next(record);
        tokensIssued += 1;
        return json({ access_token: `T${tokensIssued}`, token_type: 'bearer' });
      }
      return service(record);
    }),
  );
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  idleLimit.minutes = 15;
});

const serviceCalls = () => sent.filter((r) => r.url.startsWith(SERVICE));
const tokenCalls = () => sent.filter((r) => r.url === TOKEN_URL);
const header = () => screen.queryByRole('banner');

async function openDesk(user = userEvent.setup({ delay: null }), userName = 'e.kpodo') {
  render(<AgentDesk />);
  await signIn(user, userName, PASSWORD);
  await screen.findByRole('banner');
  await waitFor(() => expect(serviceCalls()).toHaveLength(1));
  return user;
}

/** Looks up, picks a channel, types a reference and reprints a receipt: a desk with something on every card. */
async function fillDesk(user: ReturnType<typeof userEvent.setup>) {
  await user.type(lookupField(), 'INV-2024-00847{Enter}');
  await screen.findByText('Ama Mensah');
  await user.click(screen.getByRole('button', { name: 'Mobile Money' }));
  await user.clear(screen.getByLabelText('Amount (GHS)'));
  await user.type(screen.getByLabelText('Amount (GHS)'), '80');
  await user.type(screen.getByLabelText('Reference'), 'MM-1');
  await user.type(screen.getByLabelText('Reprint by reference'), 'TXN-00007{Enter}');
  await receiptShows('TXN-00007');
}

/**
 * Expects the desk exactly as fillDesk left it, with no message of a failed
 * call; a lookup since then changed its query and, as every lookup does,
 * emptied the receipt panel before it was sent.
 */
function expectDeskAsFilled(lookedUp?: string) {
  expect(lookupField()).toHaveValue(lookedUp ?? 'INV-2024-00847');
  expect(screen.getByText('Ama Mensah')).toBeInTheDocument();
  expect(screen.getByLabelText('Amount (GHS)')).toHaveValue('80');
  expect(screen.getByLabelText('Reference')).toHaveValue('MM-1');
  expect(screen.getByRole('button', { name: 'Mobile Money' })).toHaveAttribute('data-variant', 'default');
  if (lookedUp === undefined) expect(shownReceipt()).toContain('Receipt   : TXN-00007');
  else expect(shownReceipt()).toBeNull();
  expect(screen.getByText('Local server connected')).toBeInTheDocument();
  expect(screen.queryByText(/Request failed|sign-in has ended/)).not.toBeInTheDocument();
}

describe('AgentDesk signing in at the token authority', { timeout: DESK_TEST_MS }, () => {
  it('sends the password to the token endpoint only, and the token on every service call', async () => {
    const user = await openDesk();
    await fillDesk(user);
    await user.click(recordButton());
    await receiptShows('TXN-00042');
    await user.click(screen.getByRole('button', { name: 'Sign out' }));

    expect(tokenCalls()).toHaveLength(1);
    expect(new URLSearchParams(tokenCalls()[0]!.body).get('password')).toBe(PASSWORD);
    const calls = serviceCalls();
    expect(calls.map((r) => `${r.method} ${r.url.slice(SERVICE.length)}`)).toEqual([
      'GET /api/transactions',
      'GET /api/invoices/INV-2024-00847',
      'GET /api/transactions/TXN-00007',
      'POST /api/transactions',
      'GET /api/transactions',
    ]);
    for (const call of calls) expect(call.headers.authorization).toBe('Bearer T1');
    const forms = [PASSWORD, encodeURIComponent(PASSWORD), new URLSearchParams({ p: PASSWORD }).toString().slice(2)];
    for (const call of sent.filter((r) => r.url !== TOKEN_URL)) {
      const wire = JSON.stringify(call);
      for (const form of forms) expect(wire).not.toContain(form);
    }
  });

  it('forgets the token at sign out: the next sign-in’s calls carry its own token and none the old one', async () => {
    const user = await openDesk();
    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    const before = serviceCalls().length;
    await signIn(user, 'e.kpodo', 'another');
    await waitFor(() => expect(serviceCalls()).toHaveLength(before + 1));
    await user.type(lookupField(), 'P-1{Enter}');
    await screen.findByText('Ama Mensah');
    const after = serviceCalls().slice(before);
    expect(after).toHaveLength(2);
    for (const call of after) expect(call.headers.authorization).toBe('Bearer T2');
  });

  it('signs in under the preferred_username of a JWT and records payments under it', async () => {
    const payload = btoa(JSON.stringify({ preferred_username: 'e.kpodo' })).replace(/=+$/, '');
    grants.push(() => json({ access_token: `eyJhbGciOiJub25lIn0.${payload}.c2ln` }));
    const user = await openDesk(undefined, 'E.Kpodo');
    expect(header()).toHaveTextContent('e.kpodo');
    await user.type(lookupField(), 'INV-2024-00847{Enter}');
    await screen.findByText('Ama Mensah');
    await user.click(recordButton());
    await receiptShows('TXN-00042');
    const posted = serviceCalls().find((r) => r.method === 'POST')!;
    expect(JSON.parse(posted.body)).toMatchObject({ agent: 'e.kpodo' });
  });

  it.each([
    [
      'a lookup',
      'GET /api/invoices/',
      async (user: ReturnType<typeof userEvent.setup>) => {
        await user.clear(lookupField());
        await user.type(lookupField(), 'P-2{Enter}');
      },
    ],
    [
      'a reprint',
      'GET /api/transactions/',
      async (user: ReturnType<typeof userEvent.setup>) => {
        await user.type(screen.getByLabelText('Reprint by reference'), 'TXN-9{Enter}');
      },
    ],
    [
      'a payment',
      'POST /api/transactions',
      async (user: ReturnType<typeof userEvent.setup>) => {
        await user.click(recordButton());
      },
    ],
  ])(
    'after a 401 to %s shows sign-in with its note and, signed in again, the desk as Sign out keeps it',
    async (_what, refused, act) => {
      const user = await openDesk();
      await fillDesk(user);
      service = (request) =>
        `${request.method} ${request.url.slice(SERVICE.length)}`.startsWith(refused)
          ? new Response('', { status: 401, headers: { 'WWW-Authenticate': 'Bearer error="invalid_token"' } })
          : defaultService(request);
      await act(user);
      expect(await screen.findByText(ENDED)).toBeInTheDocument();
      expect(header()).not.toBeInTheDocument();
      expect(screen.getByLabelText('Password')).toHaveValue('');

      service = defaultService;
      const before = serviceCalls().length;
      await signIn(user, 'e.kpodo', PASSWORD);
      await screen.findByRole('banner');
      await waitFor(() => expect(serviceCalls()).toHaveLength(before + 1));
      if (refused === 'GET /api/transactions/') await user.clear(screen.getByLabelText('Reprint by reference'));
      expectDeskAsFilled(refused === 'GET /api/invoices/' ? 'P-2' : undefined);
      expect(serviceCalls().at(-1)!.headers.authorization).toBe('Bearer T2');
    },
  );

  it('sends a payment refused with 401 again under its key once signed in again, and records it', async () => {
    const user = await openDesk();
    await fillDesk(user);
    service = (request) => (request.method === 'POST' ? new Response(null, { status: 401 }) : defaultService(request));
    await user.click(recordButton());
    await screen.findByText(ENDED);
    service = defaultService;
    await signIn(user, 'e.kpodo', PASSWORD);
    await screen.findByRole('banner');
    await user.click(recordButton());
    await receiptShows('TXN-00042');
    const posts = serviceCalls().filter((r) => r.method === 'POST');
    expect(posts.map((r) => r.headers.authorization)).toEqual(['Bearer T1', 'Bearer T2']);
    expect(posts[1]!.headers['idempotency-key']).toBe(posts[0]!.headers['idempotency-key']);
    expect(posts[1]!.body).toBe(posts[0]!.body);
  });

  it('shows a 403 from the service as an ordinary failure and stays signed in', async () => {
    const user = await openDesk();
    await user.type(lookupField(), 'INV-2024-00847{Enter}');
    await screen.findByText('Ama Mensah');
    service = (request) =>
      request.method === 'POST' ? json({ error: 'Payments go under your own name' }, 403) : defaultService(request);
    await user.click(recordButton());
    expect(await screen.findByText('Payments go under your own name')).toBeInTheDocument();
    expect(header()).toBeInTheDocument();
  });

  describe('renewal', () => {
    beforeEach(() => {
      // Real time still runs, so the drawing and its waits go on as usual.
      vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ['setTimeout', 'clearTimeout'] });
    });

    it('renews the token before it expires without asking the agent, and uses the new one', async () => {
      grants.push(() => json({ access_token: 'FIRST', refresh_token: 'R1', expires_in: 120 }));
      grants.push(() => json({ access_token: 'SECOND', refresh_token: 'R2', expires_in: 120 }));
      const user = await openDesk();
      await vi.advanceTimersByTimeAsync(60_000);
      await waitFor(() => expect(tokenCalls()).toHaveLength(2));
      expect(Object.fromEntries(new URLSearchParams(tokenCalls()[1]!.body))).toEqual({
        grant_type: 'refresh_token',
        refresh_token: 'R1',
        client_id: 'zuvo-desk',
      });
      await user.type(lookupField(), 'INV-2024-00847{Enter}');
      await screen.findByText('Ama Mensah');
      expect(serviceCalls().map((r) => r.headers.authorization)).toEqual(['Bearer FIRST', 'Bearer SECOND']);
      expect(header()).toBeInTheDocument();
    });

    it('brings back sign-in with its note, the desk kept, when the renewal is refused', async () => {
      grants.push(() => json({ access_token: 'FIRST', refresh_token: 'R1', expires_in: 120 }));
      grants.push(() => json({ error: 'invalid_grant' }, 400));
      const user = await openDesk();
      await fillDesk(user);
      await vi.advanceTimersByTimeAsync(60_000);
      expect(await screen.findByText(ENDED)).toBeInTheDocument();
      await signIn(user, 'e.kpodo', PASSWORD);
      await screen.findByRole('banner');
      await user.clear(screen.getByLabelText('Reprint by reference'));
      expectDeskAsFilled();
    });

    it('drops a renewal that answers after sign out, and plans none for the next sign-in', async () => {
      let answer!: (response: Response) => void;
      grants.push(() => json({ access_token: 'FIRST', refresh_token: 'R1', expires_in: 120 }));
      grants.push(() => new Promise<Response>((resolve) => (answer = resolve)));
      const user = await openDesk();
      await vi.advanceTimersByTimeAsync(60_000);
      await waitFor(() => expect(tokenCalls()).toHaveLength(2));
      await user.click(screen.getByRole('button', { name: 'Sign out' }));
      await signIn(user, 'e.kpodo', PASSWORD);
      await screen.findByRole('banner');
      answer(json({ error: 'invalid_grant' }, 400));
      await user.type(lookupField(), 'P-1{Enter}');
      await screen.findByText('Ama Mensah');
      expect(header()).toBeInTheDocument();
      expect(serviceCalls().at(-1)!.headers.authorization).toBe('Bearer T1');
      await vi.advanceTimersByTimeAsync(3_600_000);
      expect(tokenCalls()).toHaveLength(3);
    });
  });
  describe('idle lock', () => {
    beforeEach(() => {
      // The wall clock is faked with the timers: the lock reads it.
      vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    });

    /** A key press now: the idle spell starts here. */
    const keyPress = () => fireEvent.keyDown(lookupField(), { key: 'Shift' });
    // Real time runs beside the fake clock; this margin is far more than a step of a test takes.
    const MARGIN_MS = 5_000;

    it('after 15 minutes without activity forgets the token and its renewal, says why, and keeps the desk', async () => {
      grants.push(() => json({ access_token: 'FIRST', refresh_token: 'R1', expires_in: 3600 }));
      const user = await openDesk();
      await fillDesk(user);
      keyPress();
      await vi.advanceTimersByTimeAsync(15 * MINUTE - MARGIN_MS);
      expect(header()).toBeInTheDocument();
      await vi.advanceTimersByTimeAsync(MARGIN_MS);
      expect(await screen.findByText(IDLE)).toBeInTheDocument();
      expect(header()).not.toBeInTheDocument();
      expect(screen.getByLabelText('Password')).toHaveValue('');
      // The renewal planned for the forgotten token is never sent.
      await vi.advanceTimersByTimeAsync(60 * MINUTE);
      expect(tokenCalls()).toHaveLength(1);

      const before = serviceCalls().length;
      await signIn(user, 'e.kpodo', PASSWORD);
      await screen.findByRole('banner');
      await waitFor(() => expect(serviceCalls()).toHaveLength(before + 1));
      await user.clear(screen.getByLabelText('Reprint by reference'));
      expectDeskAsFilled();
      expect(serviceCalls().at(-1)!.headers.authorization).toBe('Bearer T1');
    });

    it('does not count the token’s renewal as activity', async () => {
      grants.push(() => json({ access_token: 'FIRST', refresh_token: 'R1', expires_in: 600 }));
      await openDesk();
      keyPress();
      await vi.advanceTimersByTimeAsync(10 * MINUTE);
      await waitFor(() => expect(tokenCalls()).toHaveLength(2));
      await vi.advanceTimersByTimeAsync(5 * MINUTE);
      expect(await screen.findByText(IDLE)).toBeInTheDocument();
    });

    it('counts from the last key press or pointer action', async () => {
      await openDesk();
      keyPress();
      await vi.advanceTimersByTimeAsync(10 * MINUTE);
      fireEvent.pointerDown(screen.getByRole('button', { name: 'Card' }));
      await vi.advanceTimersByTimeAsync(10 * MINUTE);
      keyPress();
      await vi.advanceTimersByTimeAsync(15 * MINUTE - MARGIN_MS);
      expect(header()).toBeInTheDocument();
      await vi.advanceTimersByTimeAsync(MARGIN_MS);
      expect(await screen.findByText(IDLE)).toBeInTheDocument();
    });

    it.each<[string, string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>, () => Promise<void>]>([
      [
        'a lookup',
        'GET /api/invoices/',
        (user) => user.type(lookupField(), 'INV-2024-00847{Enter}'),
        async () => {
          expect(screen.getByText('INV-2024-00847 · Unpaid')).toBeInTheDocument();
        },
      ],
      [
        'a reprint',
        'GET /api/transactions/',
        (user) => user.type(screen.getByLabelText('Reprint by reference'), 'TXN-00007{Enter}'),
        () => receiptShows('TXN-00007'),
      ],
      [
        'a payment',
        'POST /api/transactions',
        async (user) => {
          await user.type(lookupField(), 'INV-2024-00847{Enter}');
          await screen.findByText('Ama Mensah');
          await user.click(recordButton());
        },
        async () => {
          await receiptShows('TXN-00042');
          expect(screen.getByText('1 payment collected by e.kpodo.')).toBeInTheDocument();
        },
      ],
    ])('waits for %s under way, and locks once its answer is on the desk', async (_what, held, act, applied) => {
      const user = await openDesk();
      let release!: () => void;
      const answered = new Promise<void>((resolve) => (release = resolve));
      service = async (request) => {
        if (!`${request.method} ${request.url.slice(SERVICE.length)}`.startsWith(held)) {
          if (request.method === 'GET' && request.url === `${SERVICE}/api/transactions`) {
            return json([transaction({ id: 'TXN-00042' })]);
          }
          return defaultService(request);
        }
        await answered;
        return defaultService(request);
      };
      await act(user);
      await vi.advanceTimersByTimeAsync(40 * MINUTE);
      expect(header()).toBeInTheDocument();
      release();
      expect(await screen.findByText(IDLE)).toBeInTheDocument();

      await signIn(user, 'e.kpodo', PASSWORD);
      await screen.findByRole('banner');
      await applied();
    });

    it('never locks when built with 0 minutes', async () => {
      idleLimit.minutes = 0;
      await openDesk();
      await vi.advanceTimersByTimeAsync(8 * 60 * MINUTE);
      expect(header()).toBeInTheDocument();
    });

    it('says 1 minute, not 1 minutes, for a desk built with a limit of 1', async () => {
      idleLimit.minutes = 1;
      await openDesk();
      keyPress();
      await vi.advanceTimersByTimeAsync(MINUTE);
      expect(
        await screen.findByText('Signed out after 1 minute without activity. Sign in to go on.'),
      ).toBeInTheDocument();
    });
  });
});
