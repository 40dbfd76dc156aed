import { afterEach, describe, expect, it, vi } from 'vitest';
import { transaction } from './record-samples';
import type { Transaction } from './records';
import { fetchList } from './list-fetch';
import type { ListFetch } from './list-fetch';
import { TransactionLists } from './transaction-list';

/** A response whose body arrives as `chunks` of bytes. */
function streamed(chunks: Uint8Array[], failAtEnd = false): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk);
      if (failAtEnd) controller.error(new TypeError('network error'));
      else controller.close();
    },
  });
  return new Response(body, { status: 200 });
}

const encode = (value: unknown) => new TextEncoder().encode(typeof value === 'string' ? value : JSON.stringify(value));

/** The module fresh, so that it starts its worker (or finds none) anew. */
async function freshModule() {
  vi.resetModules();
  return (await import('./read-transaction-list')).readTransactionList;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('readTransactionList on the page', () => {
  const shift = Array.from({ length: 3000 }, (_, n) => transaction({ id: `TXN-${n}`, patientName: `Ɛfua ${n} 😀` }));

  it('reads a list split inside its characters, BOM and all, as Response.json() does', async () => {
    const read = await freshModule();
    const bytes = encode(`\ufeff${JSON.stringify(shift.slice(0, 2))}`);
    for (let cut = 0; cut <= bytes.length; cut += 7) {
      expect(await read(streamed([bytes.slice(0, cut), bytes.slice(cut)]))).toEqual(shift.slice(0, 2));
    }
  });

  it('keeps the objects of payments the list before held unchanged', async () => {
    const read = await freshModule();
    const first = (await read(streamed([encode(shift)]))) as Transaction[];
    const added = transaction({ id: 'TXN-NEW' });
    const second = (await read(streamed([encode([added, ...shift])]))) as Transaction[];
    expect(second).toHaveLength(shift.length + 1);
    expect(second[0]).toEqual(added);
    expect(second.slice(1).every((row, index) => row === first[index])).toBe(true);
  });

  it.each([
    ['a body lost on the way', () => streamed([encode('[1,2')], true), TypeError],
    ['a body cut short', () => streamed([encode('[1,2')]), SyntaxError],
    ['an empty body', () => new Response(null, { status: 200 }), SyntaxError],
    ['invalid UTF-8 outside a string', () => streamed([new Uint8Array([0x5b, 0xff, 0x5d])]), SyntaxError],
    ['a list of no payments', () => streamed([encode([{ id: 1 }])]), TypeError],
  ])('fails on %s, and the next list still reads', async (_what, response, kind) => {
    const read = await freshModule();
    await expect(read(response())).rejects.toBeInstanceOf(kind);
    expect(await read(streamed([encode(shift.slice(0, 1))]))).toEqual(shift.slice(0, 1));
  });

  it('reads the body of an error status as Response.json() does', async () => {
    const read = await freshModule();
    expect(await read(new Response('{"error":"Busy"}', { status: 503 }))).toEqual({ error: 'Busy' });
  });
});

/**
 * A stand-in worker that runs the worker's own code in the test's thread,
 * with the test's fetch, answers in tasks of their own as a worker does, and
 * can be made to fail.
 */
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  terminated = false;
  received: ListFetch[] = [];
  private readonly lists = new TransactionLists(false);

  constructor() {
    FakeWorker.made.push(this);
  }

  postMessage(request: ListFetch) {
    this.received.push(request);
    void fetchList(structuredClone(request), this.lists, (answer) => this.later(structuredClone(answer)));
  }

  later(data: unknown) {
    setTimeout(() => this.onmessage?.({ data } as MessageEvent), 0);
  }

  fail() {
    this.onerror?.(new ErrorEvent('error', { message: 'worker died' }));
  }

  terminate() {
    this.terminated = true;
  }
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The module fresh with a stand-in worker that says it runs, and a fetch that answers with `answer()`. */
async function withWorker(answer: (url: string) => Response | Promise<Response>) {
  FakeWorker.made = [];
  vi.stubGlobal('Worker', FakeWorker);
  const fetchMock = vi.fn(async (url: string) => answer(url));
  vi.stubGlobal('fetch', fetchMock);
  vi.resetModules();
  const module = await import('./read-transaction-list');
  const worker = FakeWorker.made[0]!;
  worker.later({ kind: 'ready' });
  await tick();
  /** The list as the client asks for it: the request from the worker, the answer read there. */
  const list = async () => module.readTransactionList(await module.sendListRequest(URL, { headers: HEADERS }));
  return { ...module, worker, fetchMock, list };
}

const URL = 'https://collections.test/api/transactions';
const HEADERS = { 'Content-Type': 'application/json', Authorization: 'Bearer eyJ.abc.def' };

describe('the list fetched and read by a worker', () => {
  const shift = [transaction({ id: 'A' }), transaction({ id: 'B', channel: 'card' })];

  it('sends the request with its headers from the worker, and keeps the objects of unchanged payments', async () => {
    let served = shift;
    const { list, worker, fetchMock } = await withWorker(() => streamed([encode(served)]));
    const first = (await list()) as Transaction[];
    expect(first).toEqual(shift);
    expect(worker.received).toEqual([
      {
        kind: 'fetch',
        job: 1,
        url: URL,
        headers: { 'content-type': 'application/json', authorization: HEADERS.Authorization },
      },
    ]);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    served = [transaction({ id: 'C' }), ...shift];
    const second = (await list()) as Transaction[];
    expect(second.map((row) => row.id)).toEqual(['C', 'A', 'B']);
    expect(second[1]).toBe(first[0]);
    expect(second[2]).toBe(first[1]);
  });

  it.each([
    [
      'an error status with the service’s text',
      () => new Response('{"error":"Busy"}', { status: 503 }),
      { error: 'Busy' },
    ],
    [
      'a refusal of the token',
      () => new Response('{"error":"Unauthorized"}', { status: 401 }),
      { error: 'Unauthorized' },
    ],
  ])('hands on %s as the service gave it', async (_what, answer, body) => {
    const { sendListRequest, readTransactionList } = await withWorker(answer);
    const response = await sendListRequest(URL, { headers: HEADERS });
    expect(response.status).toBe(answer().status);
    expect(await readTransactionList(response)).toEqual(body);
  });

  it.each([
    ['no answer at all', () => Promise.reject(new TypeError('Failed to fetch')), TypeError],
    ['an answer without a body', () => new Response(null, { status: 204 }), SyntaxError],
    ['a body lost on the way', () => streamed([encode('[{"id":')], true), TypeError],
    ['a body cut short', () => streamed([encode('[{"id":"A"')]), SyntaxError],
    ['a list of no payments', () => streamed([encode([{ id: 1 }])]), TypeError],
  ])('fails on %s as fetch and response.json() do, and reads the next list', async (_what, answer, kind) => {
    let failing = true;
    const { list } = await withWorker(() => (failing ? answer() : streamed([encode(shift)])));
    await expect(list()).rejects.toBeInstanceOf(kind);
    failing = false;
    expect(await list()).toEqual(shift);
  });

  it('reads on the page until the worker says it runs', async () => {
    FakeWorker.made = [];
    vi.stubGlobal('Worker', FakeWorker);
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => streamed([encode(shift)])),
    );
    vi.resetModules();
    const { sendListRequest, readTransactionList } = await import('./read-transaction-list');
    expect(await readTransactionList(await sendListRequest(URL))).toEqual(shift);
    expect(FakeWorker.made[0]!.received).toEqual([]);
  });

  it('fails what a dying worker was doing, and then fetches and reads on the page', async () => {
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    const { list, worker, fetchMock } = await withWorker(async () => {
      await held;
      return streamed([encode(shift)]);
    });
    const waiting = list();
    await tick();
    worker.fail();
    await expect(waiting).rejects.toThrow('The transaction list could not be read');
    expect(worker.terminated).toBe(true);
    release();
    expect(await list()).toEqual(shift);
    expect(worker.received).toHaveLength(1);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });
});
