import { memo } from 'react';
import type { Transaction } from '@/client/records';
import { channelLabel } from '@/formats/channels';
import { formatMoney, formatTime } from '@/formats/format';
import { Badge, TableCell, TableRow } from '@/kit';
import { SHIFT_COLUMNS } from './shift-columns';

// The patient's name is the one text of a row with no bound on its length: it
// wraps, within a word too, so a long name makes its row taller rather than
// push Amount and Status out of the card. An amount too long for its column
// wraps at its blank. The badge needs no clip of its own (nothing in it
// overflows): a clip with rounded corners would give each of thousands of
// badges a paint layer of its own.
function ShiftRowCells({ transaction }: { transaction: Transaction }) {
  return (
    <TableRow role="row" className={SHIFT_COLUMNS}>
      <TableCell role="cell" className="text-slate-500">
        {formatTime(transaction.time)}
      </TableCell>
      <TableCell role="cell" className="min-w-40 font-medium whitespace-normal wrap-anywhere">
        {transaction.patientName}
      </TableCell>
      <TableCell role="cell">{channelLabel(transaction.channel)}</TableCell>
      <TableCell role="cell" className="text-right whitespace-normal">
        {formatMoney(transaction.amount)}
      </TableCell>
      <TableCell role="cell">
        <Badge variant="outline" className="overflow-visible border-emerald-200 bg-emerald-50 text-emerald-700">
          ✓ Synced
        </Badge>
      </TableCell>
    </TableRow>
  );
}

/** Whether two answers describe a row the same way on screen. */
export function sameRow(a: Transaction, b: Transaction): boolean {
  return (
    a === b ||
    (a.time === b.time && a.patientName === b.patientName && a.channel === b.channel && a.amount === b.amount)
  );
}

/**
 * One payment of the shift list. Every refresh brings a freshly parsed list,
 * so rows are compared by what they show: after a payment only the new row
 * is drawn, not the thousands already on screen.
 */
export const ShiftRow = memo(ShiftRowCells, (before, after) => sameRow(before.transaction, after.transaction));
