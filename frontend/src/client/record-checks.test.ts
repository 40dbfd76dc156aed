import { describe, expect, it } from 'vitest';
import { invoice as sampleInvoice, transaction as sampleTransaction } from './record-samples';
import { isInvoice, isPaymentTime, isTransaction } from './record-checks';

const invoice = sampleInvoice();
const transaction = sampleTransaction({ channel: 'momo', reference: 'MM-1', time: '2026-03-02T09:05:07.123Z' });

const HUGE = 'x'.repeat(1_000_000);
const SECONDS_NOW = 1_767_000_000;

/** Whole answers that are no record at all. */
const NOT_RECORDS: unknown[] = [null, undefined, false, true, 0, 1, '', 'INV-2024-00847', [], {}, Number.NaN];

/** Values of the wrong type for a text member. */
const NOT_TEXTS: unknown[] = [undefined, null, 0, 12, true, {}, { first: 'Ama' }, [], ['Ama']];

/** Values that are no amount the desk can show. */
const NOT_AMOUNTS: unknown[] = [undefined, null, '150', '150.00', '', true, {}, [150], Number.NaN, Infinity, -Infinity];

/** One table row per value, so that a value that is itself a list is not spread into arguments. */
const rows = (values: unknown[]) => values.map((value) => [value] as const);

const without = <T extends object>(record: T, name: keyof T): Record<string, unknown> =>
  Object.fromEntries(Object.entries(record).filter(([key]) => key !== name));

describe('isInvoice', () => {
  it.each([
    ['a whole invoice', invoice],
    ['one with further members', { ...invoice, balance: 20, lines: [{ x: 1 }] }],
    ['one of amount 0', { ...invoice, amount: 0 }],
    ['one of a negative amount', { ...invoice, amount: -5 }],
    ['one of empty texts', { ...invoice, patientName: '', status: '' }],
    ['one with a megabyte of name', { ...invoice, patientName: HUGE }],
  ])('accepts %s', (_what, answer) => {
    expect(isInvoice(answer)).toBe(true);
  });

  it.each(rows(NOT_RECORDS))('refuses the answer %o', (answer) => {
    expect(isInvoice(answer)).toBe(false);
  });

  it('refuses a list holding an invoice', () => {
    expect(isInvoice([invoice])).toBe(false);
  });

  const textMembers = ['id', 'patientName', 'patientId', 'service', 'status'] as const;
  it.each(textMembers.flatMap((name) => NOT_TEXTS.map((value) => [name, value] as const)))(
    'refuses %s of %o',
    (name, value) => {
      expect(isInvoice({ ...invoice, [name]: value })).toBe(false);
    },
  );

  it.each(rows(NOT_AMOUNTS))('refuses the amount %o', (amount) => {
    expect(isInvoice({ ...invoice, amount })).toBe(false);
  });

  it.each([...textMembers, 'amount' as const])('refuses an invoice without %s', (name) => {
    expect(isInvoice(without(invoice, name))).toBe(false);
  });
});

describe('isPaymentTime', () => {
  it.each([
    ['UTC text with milliseconds', '2026-03-02T09:05:07.123Z'],
    ['text with an offset', '2026-03-02T09:05:07+01:00'],
    ['local text', '2026-03-02T09:05:07'],
    ['text without seconds', '2026-03-02T09:05'],
    ['text with a long fraction', '2026-03-02T09:05:07.123456Z'],
    ['milliseconds since 1970', Date.UTC(2026, 2, 2, 9, 5, 7)],
    ['the first moment of 2000', '2000-01-01T00:00:00Z'],
    ['the last millisecond of 2099', Date.UTC(2100, 0, 1) - 1],
  ])('accepts %s', (_what, time) => {
    expect(isPaymentTime(time)).toBe(true);
  });

  it.each([
    ['null', null],
    ['absent', undefined],
    ['a flag', true],
    ['an object', {}],
    ['a list', [2026, 2, 2]],
    ['empty text', ''],
    ['words', 'not a time'],
    ['a date without a time of day', '2026-03-02'],
    ['a blank between date and time', '2026-03-02 09:05:07'],
    ['a count of seconds as text', String(SECONDS_NOW)],
    ['a count of seconds', SECONDS_NOW],
    ['a count of microseconds', SECONDS_NOW * 1_000_000],
    ['the epoch', 0],
    ['a negative count', -1],
    ['NaN', Number.NaN],
    ['infinity', Infinity],
    ['a moment in 1999', '1999-12-31T23:59:59.999Z'],
    ['the first moment of 2100', '2100-01-01T00:00:00Z'],
    ['a month and day that do not exist', '2026-13-45T09:00:00'],
    ['a time followed by more text', '2026-03-02T09:05:07Z and then some'],
    ['a huge text', `2026-03-02T09:05:07.${'1'.repeat(100_000)}x`],
  ])('refuses %s', (_what, time) => {
    expect(isPaymentTime(time)).toBe(false);
  });
});

describe('isTransaction', () => {
  it.each([
    ['a whole transaction', transaction],
    ['one with a millisecond time', { ...transaction, time: Date.UTC(2026, 2, 2) }],
    ['one with an empty reference', { ...transaction, reference: '' }],
    ['one without a reference', without(transaction, 'reference')],
    ['one with further members', { ...transaction, status: 'synced', extra: { a: [1] } }],
    ['one with a megabyte of name', { ...transaction, patientName: HUGE }],
  ])('accepts %s', (_what, answer) => {
    expect(isTransaction(answer)).toBe(true);
  });

  it.each(rows(NOT_RECORDS))('refuses the answer %o', (answer) => {
    expect(isTransaction(answer)).toBe(false);
  });

  it.each([
    ['only an id', { id: 'TXN-00001' }],
    ['a list holding one', [transaction]],
    ['an invoice', invoice],
  ])('refuses %s', (_what, answer) => {
    expect(isTransaction(answer)).toBe(false);
  });

  const textMembers = ['id', 'invoiceId', 'patientName', 'patientId', 'service', 'agent'] as const;
  it.each(textMembers.flatMap((name) => NOT_TEXTS.map((value) => [name, value] as const)))(
    'refuses %s of %o',
    (name, value) => {
      expect(isTransaction({ ...transaction, [name]: value })).toBe(false);
    },
  );

  it.each(rows([undefined, null, '', 'bank', 'Cash', 'MOMO', ' momo', 'constructor', 'toString', 0, ['cash'], {}]))(
    'refuses the channel %o',
    (channel) => {
      expect(isTransaction({ ...transaction, channel })).toBe(false);
    },
  );

  it.each(rows([null, 0, true, {}, ['MM-1']]))('refuses the reference %o', (reference) => {
    expect(isTransaction({ ...transaction, reference })).toBe(false);
  });

  it.each(rows(NOT_AMOUNTS))('refuses the amount %o', (amount) => {
    expect(isTransaction({ ...transaction, amount })).toBe(false);
  });

  it.each(rows([undefined, null, 0, SECONDS_NOW, '2026-03-02', 'yesterday', {}, [2026]]))(
    'refuses the time %o',
    (time) => {
      expect(isTransaction({ ...transaction, time })).toBe(false);
    },
  );
});
