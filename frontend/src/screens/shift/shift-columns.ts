/**
 * The columns of the shift table, the same on every row. Each row is laid
 * out on its own, as a flex row of cells of fixed widths, rather than by the
 * browser's table layout, which measures every cell of every row again when
 * one row is added or the table moves: with thousands of rows that took
 * seconds. A flex row of fixed widths costs WebKit less than a grid of the
 * same columns, which sizes its tracks again for every row. Time, Channel and
 * Status have texts of a known length; Amount holds GHS 99,999,999.99 and
 * wraps a longer one; Patient takes the rest, 10rem at least, and its width
 * is given outright (not grown into the free space) so that a row's Status
 * cell can be as narrow as its badge and stay in place. The widths are in
 * rem, so they grow with the text when the page is zoomed.
 */
export const SHIFT_ROW = 'flex items-center';

/** Each column's width, for its heading and its cells, in column order. */
export const SHIFT_COLUMNS = [
  'w-24 shrink-0',
  'w-[calc(100%-29.5rem)] min-w-40 shrink-0',
  'w-30 shrink-0',
  'w-38 shrink-0',
  'w-26 shrink-0',
] as const;
