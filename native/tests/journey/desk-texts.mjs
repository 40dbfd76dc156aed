// What the desk must show, written out from its display rules by hand rather
// than through Intl, so the texts WebKit renders are compared with the rules
// themselves and not with another engine's locale data.

/**
 * The journey runs the window in this zone, half past and a quarter off any
 * whole hour from UTC, so a time shown in UTC, or in a zone off by whole
 * hours, cannot pass for local time. Nepal has kept UTC+05:45 all year since
 * 1986, so the offset below holds for every date.
 */
export const TIME_ZONE = 'Asia/Kathmandu';
const OFFSET_MINUTES = 5 * 60 + 45;

/** The bank's money format: "GHS ", grouped thousands, two decimals, halves away from zero. */
export function money(amount) {
  const cents = Math.round(Math.abs(amount) * 100);
  const whole = String(Math.floor(cents / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return `GHS ${amount < 0 && cents > 0 ? '-' : ''}${whole}.${String(cents % 100).padStart(2, '0')}`;
}

/** The amount field's prefill: two decimals, no grouping, no prefix. */
export function plainAmount(amount) {
  return money(amount).slice('GHS '.length).replaceAll(',', '');
}

const two = (n) => String(n).padStart(2, '0');

/** The 24-hour local time of day of an ISO 8601 time in TIME_ZONE: "09:05:07". */
export function clock(iso) {
  const local = new Date(Date.parse(iso) + OFFSET_MINUTES * 60_000);
  return [local.getUTCHours(), local.getUTCMinutes(), local.getUTCSeconds()].map(two).join(':');
}

export const CHANNEL_LABELS = { cash: 'Cash', card: 'Card', momo: 'Mobile Money' };

/** The 17 lines of the receipt of transaction `t`. */
export function receiptLines(t) {
  return [
    '   ORVU COMMUNITY BANK',
    ' Hospital Collection Point',
    '='.repeat(30),
    `Receipt   : ${t.id}`,
    `Invoice   : ${t.invoiceId}`,
    `Patient   : ${t.patientName}`,
    `Patient ID: ${t.patientId}`,
    `Service   : ${t.service}`,
    '-'.repeat(30),
    `Channel   : ${CHANNEL_LABELS[t.channel]}`,
    `Reference : ${t.reference ? t.reference : '—'}`,
    `Amount    : ${money(t.amount)}`,
    '-'.repeat(30),
    `Agent     : ${t.agent}`,
    `Time      : ${clock(t.time)}`,
    '='.repeat(30),
    '      PATIENT COPY',
  ];
}

/**
 * The display rules' own examples, as [value, text] pairs for the page's
 * Intl with the desk's options: money in "en-GH" with two fraction digits,
 * times in "en-GB" with 2-digit hour, minute and second in local time.
 */
export const MONEY_EXAMPLES = [
  [0, '0.00'],
  [0.5, '0.50'],
  [0.125, '0.13'],
  [-0.125, '-0.13'],
  [250, '250.00'],
  [999.99, '999.99'],
  [1000, '1,000.00'],
  [1234.5, '1,234.50'],
  [1000000, '1,000,000.00'],
  [-5, '-5.00'],
];

/** [local date parts or a UTC text, text]: the page builds each date itself. */
export const TIME_EXAMPLES = [
  [[2026, 0, 5, 9, 5, 7], '09:05:07'],
  [[2026, 6, 5, 13, 45, 0], '13:45:00'],
  [[2026, 0, 5, 0, 0, 0], '00:00:00'],
  ['2026-01-05T03:20:07Z', '09:05:07'],
  ['2026-07-05T18:14:59.999Z', '23:59:59'],
];
