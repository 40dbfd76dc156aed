// Money and times of day, shown one way everywhere on the desk.

const money = new Intl.NumberFormat('en-GH', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
// Amounts already written: a shift's payments repeat the same few amounts,
// and the formatter is dear.
const amounts = new Map<number, string>();
const AMOUNTS_KEPT = 4096;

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
  if (!isAmount(amount)) return UNKNOWN_VALUE;
  // The table's keys take -0 for 0, which the formatter writes with its sign.
  if (Object.is(amount, -0)) return `GHS ${money.format(amount)}`;
  let text = amounts.get(amount);
  if (text === undefined) {
    text = `GHS ${money.format(amount)}`;
    if (amounts.size >= AMOUNTS_KEPT) amounts.clear();
    amounts.set(amount, text);
  }
  return text;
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

// The time of day as the formatter writes it within one local hour, by the
// start of that hour in epoch milliseconds: its parts, with the minutes and
// the seconds left to fill in. A shift's list holds thousands of payments
// made in a few hours, and formatting a date costs far more than reading its
// minutes and seconds, which Date gives in the same local zone as the
// formatter.
const hours = new Map<number, readonly Intl.DateTimeFormatPart[]>();
/** Hours kept before the table starts over. */
const HOURS_KEPT = 1024;

const twoDigits = (value: number) => `${value < 10 ? '0' : ''}${value}`;

function hourOf(date: Date, hour: number): readonly Intl.DateTimeFormatPart[] {
  let parts = hours.get(hour);
  if (parts === undefined) {
    parts = timeOfDay.formatToParts(date);
    if (hours.size >= HOURS_KEPT) hours.clear();
    hours.set(hour, parts);
  }
  return parts;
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
  const [minutes, seconds] = [date.getMinutes(), date.getSeconds()];
  let text = '';
  for (const part of hourOf(date, moment - (minutes * 60 + seconds) * 1000 - date.getMilliseconds())) {
    if (part.type === 'minute') text += twoDigits(minutes);
    else if (part.type === 'second') text += twoDigits(seconds);
    else text += part.value;
  }
  return text;
}
