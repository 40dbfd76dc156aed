import { describe, expect, it } from 'vitest';
import { CHANNEL_ICONS, CHANNEL_LABELS, CHANNEL_ORDER, channelLabel, type Channel } from './channels';
import { Banknote, CreditCard, Smartphone } from '@/glyphs';
import { formatMoney, formatTime, plainAmount } from './format';

describe('formatMoney', () => {
  it.each([
    [0, 'GHS 0.00'],
    // after 0 and before it again, which a table of amounts would mix up
    [-0, 'GHS -0.00'],
    [0, 'GHS 0.00'],
    [0.5, 'GHS 0.50'],
    [250, 'GHS 250.00'],
    [999.99, 'GHS 999.99'],
    [1000, 'GHS 1,000.00'],
    [1234.5, 'GHS 1,234.50'],
    [1000000, 'GHS 1,000,000.00'],
    [-5, 'GHS -5.00'],
    [-1234.5, 'GHS -1,234.50'],
    // halves go away from zero
    [0.125, 'GHS 0.13'],
    [-0.125, 'GHS -0.13'],
    [2.675, 'GHS 2.68'],
    [12.344, 'GHS 12.34'],
  ])('%d → %s', (amount, text) => {
    expect(formatMoney(amount)).toBe(text);
  });

  it.each([Number.NaN, Infinity, -Infinity, undefined, null, '150', {}, [150]].map((amount) => [amount]))(
    'shows a dash for %o, which is no amount',
    (amount) => {
      expect(formatMoney(amount as number)).toBe('—');
    },
  );
});

describe('plainAmount', () => {
  it.each([
    [150, '150.00'],
    [1234.5, '1234.50'],
    [1000000, '1000000.00'],
    [0.5, '0.50'],
    [-5, '-5.00'],
    // the figure the box shows, where toFixed would round the binary value down
    [1.005, '1.01'],
    [2.675, '2.68'],
    [1e21, '1000000000000000000000.00'],
  ])('%d → %s, the figure formatMoney shows', (amount, text) => {
    expect(plainAmount(amount)).toBe(text);
    expect(formatMoney(amount).replace('GHS ', '').replaceAll(',', '')).toBe(text);
  });
});

describe('formatTime', () => {
  // The tests run with TZ=Asia/Kolkata (UTC+05:30), see vitest.config.ts.
  it('runs in a zone away from UTC, so local and UTC times differ', () => {
    expect(new Date('2026-03-04T00:00:00Z').getTimezoneOffset()).toBe(-330);
  });

  it.each([
    ['local text', '2026-03-04T09:05:07', '09:05:07'],
    ['local afternoon', '2026-03-04T13:45:00', '13:45:00'],
    ['local midnight', '2026-03-04T00:00:00', '00:00:00'],
    ['UTC text', '2026-03-04T03:35:07Z', '09:05:07'],
    ['text with an offset', '2026-03-04T23:59:59+00:00', '05:29:59'],
    ['epoch milliseconds', Date.UTC(2026, 2, 4, 8, 15, 0), '13:45:00'],
    ['the epoch itself', 0, '05:30:00'],
  ])('shows %s as a 24-hour local time', (_what, time, text) => {
    expect(formatTime(time)).toBe(text);
  });

  it('gives what the formatter gives for moments in any order, the same minute read again included', () => {
    const formatter = new Intl.DateTimeFormat('en-GB', { hour: '2-digit', minute: '2-digit', second: '2-digit' });
    const start = Date.UTC(2026, 2, 4, 23, 58, 59, 999);
    // Seconds and milliseconds either side of minute and day boundaries,
    // before 1970 too, each read twice: once to learn the minute, once from it.
    const moments = [-1, -1001, -60_001, 0, 999, 1000, 59_999, 60_000];
    for (let step = 0; step < 400; step += 1) moments.push(start + ((step * 7919) % 200) * 997 - step);
    for (const moment of [...moments, ...moments.reverse()]) {
      expect(formatTime(moment)).toBe(formatter.format(moment));
      expect(formatTime(new Date(moment).toISOString())).toBe(formatter.format(moment));
    }
  });

  it.each(['not a time', '', Number.NaN, null, undefined, true, {}, [], [2026, 2, 2]].map((time) => [time]))(
    'shows a dash for %o instead of throwing or a made-up time',
    (time) => {
      expect(formatTime(time as string)).toBe('—');
    },
  );
});

describe('channels', () => {
  it('lists the three channels in button order with their labels and glyphs', () => {
    expect(CHANNEL_ORDER.map((c) => [c, CHANNEL_LABELS[c], CHANNEL_ICONS[c]])).toEqual([
      ['cash', 'Cash', Banknote],
      ['card', 'Card', CreditCard],
      ['momo', 'Mobile Money', Smartphone],
    ]);
  });

  it.each([
    ['momo', 'Mobile Money'],
    ['bank', 'bank'],
    ['toString', 'toString'],
    ['constructor', 'constructor'],
  ])('labels the code %j as %j', (code, label) => {
    expect(channelLabel(code as Channel)).toBe(label);
  });
});
