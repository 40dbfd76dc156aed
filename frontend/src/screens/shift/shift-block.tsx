import { memo } from 'react';
import type { Transaction } from '@/client/records';
import { TableBody } from '@/kit';
import { sameRow, ShiftRow } from './shift-row';

/** Rows in one block of the shift table. */
export const ROWS_PER_BLOCK = 50;

// A block off screen is skipped by the browser's style, layout and paint
// while its rows stay in the page, in reach of the browser's find (which
// draws a block when it finds something in it) and in the accessibility
// tree of a browser that keeps one from the start, as it does while a screen
// reader runs (Chromium leaves skipped rows out of a tree it builds later). A
// block on screen is laid out and painted on its own, so a row added to one
// block leaves the others as they were. Until it has been drawn once, a
// block is taken to be 1,850 px high (a row is 37 px high unless a long name
// wraps); after that the browser keeps the height it last had. Every block
// but the last keeps the line under its last row.
const BLOCK =
  'grid [contain-intrinsic-height:auto_1850px] [content-visibility:auto] not-last:[&_tr:last-child]:border-b';

/**
 * The list's rows at `start` up to `end` (not included), cut into blocks of
 * ROWS_PER_BLOCK counted from the bottom of the list, where the oldest
 * payment is, so that a new payment on top changes the top block alone and
 * every other block keeps its rows. Each block is keyed by its place from
 * the bottom.
 */
export function shiftBlocks(total: number, end: number): { key: number; start: number; end: number }[] {
  const blocks = [];
  for (let key = Math.floor((total - 1) / ROWS_PER_BLOCK); key >= 0; key -= 1) {
    const start = Math.max(0, total - (key + 1) * ROWS_PER_BLOCK);
    if (start >= end) break;
    blocks.push({ key, start, end: Math.min(end, total - key * ROWS_PER_BLOCK) });
  }
  return blocks;
}

interface ShiftBlockProps {
  transactions: readonly Transaction[];
}

function sameBlock(before: ShiftBlockProps, after: ShiftBlockProps): boolean {
  const a = before.transactions;
  const b = after.transactions;
  return a.length === b.length && a.every((row, index) => row.id === b[index]!.id && sameRow(row, b[index]!));
}

/** One block of the shift table's rows: a table body of its own. */
export const ShiftBlock = memo(function ShiftBlock({ transactions }: ShiftBlockProps) {
  return (
    <TableBody role="rowgroup" className={BLOCK}>
      {transactions.map((transaction) => (
        <ShiftRow key={transaction.id} transaction={transaction} />
      ))}
    </TableBody>
  );
}, sameBlock);
