import type { Invoice } from '@/client/records';

/**
 * Whether a lookup's answer is an invoice the desk can take payment for. The
 * client hands on any successful body unexamined; null, {} or an amount that
 * is not a number means no invoice was found.
 */
export function isInvoice(answer: unknown): answer is Invoice {
  return typeof answer === 'object' && answer !== null && typeof (answer as { amount?: unknown }).amount === 'number';
}
