import { afterEach, describe, expect, it, vi } from 'vitest';
import { transaction } from './record-samples';
import type { Transaction } from './records';
import type { ListRequest } from './transaction-list';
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
 * A stand-in worker that runs the list reader in the test's thread, answers
 * in tasks of their own as a worker does, and can be made to fail.
 */
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  terminated = false;
  received: ListRequest[] = [];
  private readonly lists = new TransactionLists();

  constructor() {
    FakeWorker.made.push(this);
  }

  postMessage(request: ListRequest) {
    this.received.push(request);
    const answer = this.lists.handle(request);
    if (answer !== undefined) this.later(structuredClone(answer));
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

describe('readTransactionList with a worker', () => {
  it('reads on the page until the worker says it runs, then in the worker', async () => {
    FakeWorker.made = [];
    vi.stubGlobal('Worker', FakeWorker);
    const read = await freshModule();
    const worker = FakeWorker.made[0]!;
    const list = [transaction({ id: 'A' })];
    expect(await read(streamed([encode(list)]))).toEqual(list);
    expect(worker.received).toEqual([]);

    worker.later({ kind: 'ready' });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(await read(streamed([encode(list), encode('')]))).toEqual(list);
    expect(worker.received.map((request) => request.kind)).toEqual(['begin', 'bytes', 'bytes', 'end']);
  });

  it('fails the list a dying worker was reading, and reads the next one on the page', async () => {
    FakeWorker.made = [];
    vi.stubGlobal('Worker', FakeWorker);
    const read = await freshModule();
    const worker = FakeWorker.made[0]!;
    worker.later({ kind: 'ready' });
    await new Promise((resolve) => setTimeout(resolve, 0));

    let sendRest: () => void = () => undefined;
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(encode('[{"id":'));
        sendRest = () => {
          controller.enqueue(encode('"A"}]'));
          controller.close();
        };
      },
    });
    const reading = read(new Response(body));
    await new Promise((resolve) => setTimeout(resolve, 0));
    worker.fail();
    sendRest();
    await expect(reading).rejects.toThrow('The transaction list could not be read');
    expect(worker.terminated).toBe(true);
    const list = [transaction({ id: 'B' })];
    expect(await read(streamed([encode(list)]))).toEqual(list);
    expect(worker.received.filter((request) => request.kind === 'begin')).toHaveLength(1);
  });
});
