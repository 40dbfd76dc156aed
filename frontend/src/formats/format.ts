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

// What the time of day reads around its seconds, by the start of its minute
// in epoch milliseconds. A shift's list holds thousands of payments made in a
// few hundred minutes, and formatting a date costs far more than reading its
// seconds, which Date gives in the same local zone as the formatter.
const minutes = new Map<number, readonly [string, string]>();
/** Minutes kept before the table starts over: a day has 1,440. */
const MINUTES_KEPT = 4096;

function aroundSeconds(date: Date): readonly [string, string] | undefined {
  const parts = timeOfDay.formatToParts(date);
  const at = parts.findIndex((part) => part.type === 'second');
  if (at < 0) return undefined;
  const join = (from: number, to?: number) =>
    parts
      .slice(from, to)
      .map((part) => part.value)
      .join('');
  return [join(0, at), join(at + 1)];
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
  const moment = date.getTime();
  if (Number.isNaN(moment)) return UNKNOWN_VALUE;
  const seconds = date.getSeconds();
  const minute = moment - seconds * 1000 - date.getMilliseconds();
  let around = minutes.get(minute);
  if (around === undefined) {
    around = aroundSeconds(date);
    if (around === undefined) return timeOfDay.format(date);
    if (minutes.size >= MINUTES_KEPT) minutes.clear();
    minutes.set(minute, around);
  }
  return `${around[0]}${seconds < 10 ? '0' : ''}${seconds}${around[1]}`;
}
