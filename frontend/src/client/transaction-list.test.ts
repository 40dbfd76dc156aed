import { describe, expect, it } from 'vitest';
import { transaction } from './record-samples';
import type { Transaction } from './records';
import {
  applyStretches,
  listStretches,
  NOT_A_TRANSACTION_LIST,
  TransactionListReader,
  TransactionLists,
} from './transaction-list';
import type { ListAnswer } from './transaction-list';

const encode = (text: string) => new TextEncoder().encode(text);
const payment = (id: string, overrides: Partial<Transaction> = {}) => transaction({ id, ...overrides });
const without = (record: Transaction, name: keyof Transaction) =>
  Object.fromEntries(Object.entries(record).filter(([key]) => key !== name));

/** `text` read through a reader in pieces of `size` bytes. */
function readInPieces(text: string, size: number, inSlices = true): Transaction[] {
  const reader = new TransactionListReader(inSlices);
  const bytes = encode(text);
  for (let at = 0; at < bytes.length; at += size) reader.push(bytes.subarray(at, at + size));
  return reader.end();
}

describe.each([
  ['in slices', true],
  ['whole', false],
])('TransactionListReader, %s', (_mode, inSlices) => {
  const first = payment('TXN-00001', { patientName: 'Ɛfua "Ama", [senior] 😀' });
  const second = payment('TXN-00002', { channel: 'momo', reference: 'MM-1', time: Date.UTC(2026, 2, 2, 9) });

  it.each([1, 3, 7, 64, 1 << 20])('reads a list fed in pieces of %i bytes, split inside characters', (size) => {
    expect(readInPieces(`\ufeff${JSON.stringify([first, second])}`, size, inSlices)).toEqual([first, second]);
    expect(readInPieces('  []  ', size, inSlices)).toEqual([]);
  });

  it.each([
    ['an object', JSON.stringify({ transactions: [first] })],
    ['one payment alone', JSON.stringify(first)],
    ['null', 'null'],
    ['a list with a null', JSON.stringify([first, null])],
    ['a list with a payment of no channel', JSON.stringify([first, without(second, 'channel')])],
    ['a list with a time in seconds', JSON.stringify([first, { ...second, time: 1_767_000_000 }])],
    ['a list nested in a list', JSON.stringify([[first]])],
    ['a list naming one reference twice', JSON.stringify([first, second, { ...first, amount: 1 }])],
  ])('refuses %s as no list of payments', (_what, text) => {
    expect(() => readInPieces(text, 5, inSlices)).toThrow(new TypeError(NOT_A_TRANSACTION_LIST));
  });

  it.runIf(inSlices)('refuses a bad element as soon as it is read, before the list ends', () => {
    const reader = new TransactionListReader();
    const bad = JSON.stringify([{ id: 'x' }, ...Array.from({ length: 2000 }, (_, n) => payment(`T${n}`))]);
    expect(() => reader.push(encode(bad.slice(0, 40_000)))).toThrow(TypeError);
  });

  it.each([
    ['a body cut short', '[{"id":1},'],
    ['a missing element', `[${JSON.stringify(first)},]`],
    ['text after the list', `[${JSON.stringify(first)}] x`],
    ['an empty body', ''],
  ])('fails on %s as JSON.parse does', (_what, text) => {
    expect(() => readInPieces(text, 4, inSlices)).toThrow(SyntaxError);
  });
});

describe('listStretches and applyStretches', () => {
  const shift = Array.from({ length: 6 }, (_, n) => payment(`T${n}`));
  const [t0, t1, t2, t3, t4, t5] = shift as [
    Transaction,
    Transaction,
    Transaction,
    Transaction,
    Transaction,
    Transaction,
  ];
  const fresh = payment('T9', { patientName: 'Kofi Boateng' });
  const renamed = { ...t2, patientName: 'Yaa Asantewaa' };

  it.each<[string, Transaction[], Transaction[], unknown[]]>([
    ['the first list', [], shift, [{ added: shift }]],
    ['the same list', shift, [...shift], [{ from: 0, to: 6 }]],
    ['a payment on top', shift, [fresh, ...shift], [{ added: [fresh] }, { from: 0, to: 6 }]],
    ['an empty list', shift, [], []],
    [
      'one payment changed',
      shift,
      [t0, t1, renamed, t3, t4, t5],
      [{ from: 0, to: 2 }, { added: [renamed] }, { from: 3, to: 6 }],
    ],
    [
      'payments dropped',
      shift,
      [t0, t1, t4, t5],
      [
        { from: 0, to: 2 },
        { from: 4, to: 6 },
      ],
    ],
    [
      'the order turned',
      shift,
      [t5, t4, t3],
      [
        { from: 5, to: 6 },
        { from: 4, to: 5 },
        { from: 3, to: 4 },
      ],
    ],
  ])('tells %s, and the list told is the list', (_what, previous, next, expected) => {
    // What crosses to the page is a copy, as a worker's message is.
    const stretches = structuredClone(listStretches(previous, next));
    expect(stretches).toEqual(expected);
    const told = applyStretches(previous, stretches);
    expect(told).toEqual(next);
    // Every payment kept is the very object the page held.
    for (const kept of told) if (previous.includes(next[told.indexOf(kept)]!)) expect(previous).toContain(kept);
  });

  it('keeps the objects of payments kept and gives a changed amount a new one', () => {
    const next = structuredClone([fresh, t0, { ...t1, amount: 151 }]);
    const told = applyStretches(shift, structuredClone(listStretches(shift, next)));
    expect(told[1]).toBe(t0);
    expect(told[2]).not.toBe(t1);
    expect(told[2]!.amount).toBe(151);
  });

  it.each([[{ from: 4, to: 8 }], [{ from: -1, to: 2 }], [{ from: 3, to: 3 }]])(
    'refuses a stretch outside the list: %o',
    (stretch) => {
      expect(() => applyStretches(shift, [stretch])).toThrow(RangeError);
    },
  );
});

describe('TransactionLists', () => {
  const list = (ids: string[]) => encode(JSON.stringify(ids.map((id) => payment(id))));
  /** The answers of the reader, applied on the page's side in order. */
  function mirror() {
    const lists = new TransactionLists();
    let last: Transaction[] = [];
    const answers: ListAnswer[] = [];
    const send = (...requests: Parameters<TransactionLists['handle']>[0][]) => {
      for (const request of requests) {
        const answer = lists.handle(request);
        if (answer === undefined) continue;
        answers.push(answer);
        if (answer.kind === 'list') last = applyStretches(last, structuredClone(answer.stretches));
      }
    };
    return { send, answers, last: () => last.map((t) => t.id) };
  }

  it('reads bodies that arrive interleaved, each against the list answered before it', () => {
    const { send, answers, last } = mirror();
    send({ kind: 'begin', job: 1 }, { kind: 'begin', job: 2 });
    send({ kind: 'bytes', job: 2, bytes: list(['B', 'A']) }, { kind: 'bytes', job: 1, bytes: list(['A']) });
    send({ kind: 'end', job: 1 });
    expect(last()).toEqual(['A']);
    send({ kind: 'end', job: 2 });
    expect(last()).toEqual(['B', 'A']);
    expect(answers.at(-1)).toEqual({
      kind: 'list',
      job: 2,
      stretches: [{ added: [payment('B')] }, { from: 0, to: 1 }],
    });
  });

  it('answers a bad body once it is read, leaves the last list as it was and ignores the rest of it', () => {
    const { send, answers, last } = mirror();
    const bad = JSON.stringify([{ id: 'x' }, ...Array.from({ length: 2000 }, (_, n) => payment(`T${n}`))]);
    send({ kind: 'begin', job: 1 }, { kind: 'bytes', job: 1, bytes: list(['A']) }, { kind: 'end', job: 1 });
    send({ kind: 'begin', job: 2 }, { kind: 'bytes', job: 2, bytes: encode(bad.slice(0, 40_000)) });
    expect(answers.at(-1)).toMatchObject({ kind: 'failed', job: 2, error: 'TypeError' });
    send({ kind: 'bytes', job: 2, bytes: encode('1]') }, { kind: 'end', job: 2 });
    send({ kind: 'begin', job: 3 }, { kind: 'bytes', job: 3, bytes: encode('[1') }, { kind: 'end', job: 3 });
    expect(answers.map((answer) => answer.kind)).toEqual(['list', 'failed', 'failed']);
    expect(answers.at(-1)).toMatchObject({ error: 'SyntaxError' });
    expect(last()).toEqual(['A']);
  });

  it('gives a cancelled body no answer and forgets it', () => {
    const { send, answers } = mirror();
    send({ kind: 'begin', job: 1 }, { kind: 'bytes', job: 1, bytes: list(['A']) }, { kind: 'cancel', job: 1 });
    send({ kind: 'end', job: 1 }, { kind: 'bytes', job: 7, bytes: list(['B']) }, { kind: 'end', job: 7 });
    expect(answers).toEqual([]);
  });
});
