// Money and times of day, shown one way everywhere on the desk.

const money = new Intl.NumberFormat('en-GH', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

const timeOfDay = new Intl.DateTimeFormat('en-GB', {
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
});

/** Shown in place of an amount or a time that cannot be read. */
export const UNKNOWN_VALUE = '—';

const isAmount = (amount: unknown): amount is number => typeof amount === 'number' && Number.isFinite(amount);

/** An amount in Ghana cedis: "GHS 1,234.50"; a dash for what is no finite number. */
export function formatMoney(amount: number): string {
  return isAmount(amount) ? `GHS ${money.format(amount)}` : UNKNOWN_VALUE;
}

/**
 * An amount as the amount field takes it: "1234.50", the figure formatMoney
 * shows without prefix or grouping. It comes from the same formatter because
 * toFixed rounds the binary value (1.005 is stored just below it, so toFixed
 * gives 1.00 where formatMoney shows 1.01).
 */
export function plainAmount(amount: number): string {
  if (!isAmount(amount)) return '';
  return money
    .formatToParts(amount)
    .filter((part) => part.type !== 'group')
    .map((part) => part.value)
    .join('');
}

/**
 * The local time of day of an ISO 8601 text or an epoch millisecond count:
 * "09:05:07". A value that is no time gives a dash: the formatter would throw,
 * and a throw while rendering would blank the whole desk. Only texts and
 * numbers are read, since Date takes null for the epoch and true for 1 ms.
 */
export function formatTime(time: string | number): string {
  if (typeof time !== 'string' && typeof time !== 'number') return UNKNOWN_VALUE;
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? UNKNOWN_VALUE : timeOfDay.format(date);
}
