/**
 * The columns of the shift table, the same on every row. Each row is laid
 * out on its own, as a grid of these fixed columns, rather than by the
 * browser's table layout, which measures every cell of every row again when
 * one row is added or the table moves: with thousands of rows that took
 * seconds. Time, Channel and Status have texts of a known length; Amount
 * holds GHS 99,999,999.99 and wraps a longer one; Patient takes the rest.
 * The widths are in rem, so they grow with the text when the page is zoomed.
 */
export const SHIFT_COLUMNS = 'grid grid-cols-[6rem_minmax(10rem,1fr)_7.5rem_9.5rem_6.5rem] items-center';
