import { describe, expect, it } from 'vitest';
import { isPayableAmount, paymentAmount } from './payment-amount';

describe('paymentAmount', () => {
  it.each([
    ['150.00', 150],
    ['  12.5  ', 12.5],
    ['0.01', 0.01],
    ['1e2', 100],
    ['', 0],
    ['   ', 0],
  ])('reads %j as %d', (text, value) => {
    expect(paymentAmount(text)).toBe(value);
  });

  it.each([
    '',
    '0',
    '0.00',
    '-5',
    '1,234.50',
    'GHS 20',
    '20abc',
    '12.5.1',
    // Above zero, yet JSON has no infinity: the request would carry "amount": null.
    'Infinity',
    ' +Infinity ',
    '1e400',
    '9'.repeat(400),
  ])('does not allow paying %j', (text) => {
    expect(isPayableAmount(text)).toBe(false);
  });

  it.each(['0.01', '150.00', ' 12.5 ', '+3', '1e2'])('allows paying %j', (text) => {
    expect(isPayableAmount(text)).toBe(true);
  });
});
