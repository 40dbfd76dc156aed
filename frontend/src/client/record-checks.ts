// Checks that an answer of the Collections service is the record the desk
// expects before any screen reads it. The client hands a successful body on
// unexamined, except the transaction list, which it checks as it reads it; a
// body that fails these checks is treated by the screen that asked as a
// failed call, so nothing of the wrong shape is ever drawn.
import { isChannel } from '@/formats/channels';
import type { Invoice, Transaction } from './records';

type Fields = Record<string, unknown>;

const INVOICE_TEXTS = ['id', 'patientName', 'patientId', 'service', 'status'] as const;
const TRANSACTION_TEXTS = ['id', 'invoiceId', 'patientName', 'patientId', 'service', 'agent'] as const;

/**
 * A payment time given as text: an ISO 8601 date with a time of day, seconds,
 * fraction and zone optional. A date alone would parse as midnight UTC and
 * show a time of day nobody paid at; other texts parse differently from one
 * engine to the next.
 */
const ISO_DATE_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:\d{2})?$/;

// No payment of this system was taken before 2000 or will be after 2099. The
// window catches a count of seconds sent for milliseconds (it lands in
// January 1970) and one of microseconds (tens of thousands of years ahead),
// both of which would otherwise show a plausible time of day.
const EARLIEST_PAYMENT = Date.UTC(2000, 0, 1);
const LATEST_PAYMENT = Date.UTC(2100, 0, 1);

function isFields(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function hasTexts(record: Fields, names: readonly string[]): boolean {
  return names.every((name) => typeof record[name] === 'string');
}

/** An amount in cedis the desk can show and send: a finite number (JSON's 1e400 parses to Infinity). */
function isAmount(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** Whether `value` is the moment of a payment: a millisecond count or an ISO 8601 date-time from 2000 to 2099. */
export function isPaymentTime(value: unknown): value is string | number {
  let moment: number;
  if (typeof value === 'number') moment = value;
  else if (typeof value === 'string' && ISO_DATE_TIME.test(value)) moment = new Date(value).getTime();
  else return false;
  // NaN, from a text such as "2026-13-45T99:00", fails both comparisons.
  return moment >= EARLIEST_PAYMENT && moment < LATEST_PAYMENT;
}

/** Whether a lookup's answer is an invoice: every member of its type, and an amount that is a finite number. */
export function isInvoice(value: unknown): value is Invoice {
  return isFields(value) && hasTexts(value, INVOICE_TEXTS) && isAmount(value.amount);
}

/**
 * Whether an answer is a recorded payment: every member of its type, one of
 * the three channel codes, and a time of payment. The reference may be left
 * out, as an empty one may.
 */
export function isTransaction(value: unknown): value is Transaction {
  return (
    isFields(value) &&
    hasTexts(value, TRANSACTION_TEXTS) &&
    isChannel(value.channel) &&
    (value.reference === undefined || typeof value.reference === 'string') &&
    isAmount(value.amount) &&
    isPaymentTime(value.time)
  );
}
