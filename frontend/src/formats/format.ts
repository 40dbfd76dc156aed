// Money and times of day, shown one way everywhere on the desk.

const money = new Intl.NumberFormat('en-GH', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

const timeOfDay = new Intl.DateTimeFormat('en-GB', {
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
});

/** An amount in Ghana cedis: "GHS 1,234.50". */
export function formatMoney(amount: number): string {
  return `GHS ${money.format(amount)}`;
}

/** Shown in place of a time that cannot be read. */
export const UNKNOWN_TIME = '—';

/**
 * The local time of day of an ISO 8601 text or an epoch millisecond count:
 * "09:05:07". A value that is no time gives a dash: the formatter would throw,
 * and a throw while rendering would blank the whole desk.
 */
export function formatTime(time: string | number): string {
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? UNKNOWN_TIME : timeOfDay.format(date);
}
