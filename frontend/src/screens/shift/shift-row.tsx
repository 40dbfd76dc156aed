import { memo } from 'react';
import type { Transaction } from '@/client/records';
import { channelLabel } from '@/formats/channels';
import { formatMoney, formatTime } from '@/formats/format';
import { Badge, TableCell, TableRow } from '@/kit';

// The patient's name is the one text of a row with no bound on its length: it
// wraps, within a word too, so a long name makes its row taller rather than
// push Amount and Status out of the card.
function ShiftRowCells({ transaction }: { transaction: Transaction }) {
  return (
    <TableRow>
      <TableCell className="text-slate-500">{formatTime(transaction.time)}</TableCell>
      <TableCell className="min-w-40 font-medium whitespace-normal wrap-anywhere">{transaction.patientName}</TableCell>
      <TableCell>{channelLabel(transaction.channel)}</TableCell>
      <TableCell className="text-right">{formatMoney(transaction.amount)}</TableCell>
      <TableCell>
        <Badge variant="outline" className="border-emerald-200 bg-emerald-50 text-emerald-700">
          ✓ Synced
        </Badge>
      </TableCell>
    </TableRow>
  );
}

/** Whether two answers describe a row the same way on screen. */
function sameRow(before: { transaction: Transaction }, after: { transaction: Transaction }): boolean {
  const a = before.transaction;
  const b = after.transaction;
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
export const ShiftRow = memo(ShiftRowCells, sameRow);
