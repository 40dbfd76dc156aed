import { describe, expect, it } from 'vitest';
import type { PaymentRequest } from '@/client/records';
import { paymentAttempt } from './payment-attempt';

const request: PaymentRequest = {
  invoiceId: 'INV-2024-00847',
  channel: 'momo',
  amount: 150,
  reference: 'MM-1',
  agent: 'e.kpodo',
};

describe('paymentAttempt', () => {
  it('gives a new payment a fresh random UUID', () => {
    const first = paymentAttempt(request, null);
    const second = paymentAttempt(request, null);
    expect(first.key).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(second.key).not.toBe(first.key);
    expect(first.request).toBe(request);
  });

  it('sends the same payment again under the key of the attempt that got no success', () => {
    const unanswered = paymentAttempt(request, null);
    expect(paymentAttempt({ ...request }, unanswered)).toBe(unanswered);
  });

  it.each([
    ['invoice', { invoiceId: 'INV-2024-00912' }],
    ['channel', { channel: 'cash' as const }],
    ['amount', { amount: 150.01 }],
    ['reference', { reference: 'MM-1 ' }],
    ['empty reference', { reference: '' }],
    ['agent', { agent: 'a.owusu' }],
  ])('makes a changed %s a new payment under a new key', (_member, change) => {
    const unanswered = paymentAttempt(request, null);
    const changed = paymentAttempt({ ...request, ...change }, unanswered, () => 'new-key');
    expect(changed).toEqual({ request: { ...request, ...change }, key: 'new-key' });
  });
});
