import { memo } from 'react';
import type { Transaction } from '@/client/records';
import {
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
} from '@/kit';
import { ShiftBlock, shiftBlocks } from './shift-block';
import { SHIFT_COLUMNS } from './shift-columns';
import { useRevealedCount } from './use-revealed-count';

/**
 * Rows drawn in the frame that brings a list. The table starts some 660 px
 * down the desk, so this fills the rest of a window 1080 px high.
 */
export const FIRST_ROWS = 12;
/** Rows added by each later slice until the whole list is drawn. */
export const ROWS_PER_SLICE = 500;

const transactionId = (transaction: Transaction) => transaction.id;
// A heading's text stands in the middle of its 40 px row.
const HEAD = 'leading-10';

export interface ShiftCardProps {
  shiftTransactions: Transaction[];
  agentName: string;
}

/** "3 payments collected by Edem Kpodo." — singular for exactly one. */
export function shiftSummary(count: number, agentName: string): string {
  return `${count} payment${count === 1 ? '' : 's'} collected by ${agentName}.`;
}

/**
 * The Shift Transactions card: the payments collected under the signed-in
 * agent's name. Memoised because a shift can hold thousands of rows and the
 * desk re-renders on every keystroke in its fields; the rows are redrawn only
 * when a refresh replaces the list or another agent signs in.
 *
 * Every row stays in the page, in blocks (see ShiftBlock) that the browser
 * skips while they are off screen. The rows and the table are laid
 * out as grids, not by the browser's table layout; the table keeps its table
 * elements and names the role of each, as some browsers drop a table's
 * semantics once it is not laid out as one.
 */
export const ShiftCard = memo(function ShiftCard({ shiftTransactions, agentName }: ShiftCardProps) {
  const shown = useRevealedCount(shiftTransactions, FIRST_ROWS, ROWS_PER_SLICE, transactionId);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Shift Transactions</CardTitle>
        <CardDescription>{shiftSummary(shiftTransactions.length, agentName)}</CardDescription>
      </CardHeader>
      <CardContent>
        <Table regionLabel="Shift Transactions" role="table" className="grid min-w-min">
          <TableHeader role="rowgroup" className="grid">
            <TableRow role="row" className={SHIFT_COLUMNS}>
              <TableHead role="columnheader" className={HEAD}>
                Time
              </TableHead>
              <TableHead role="columnheader" className={HEAD}>
                Patient
              </TableHead>
              <TableHead role="columnheader" className={HEAD}>
                Channel
              </TableHead>
              <TableHead role="columnheader" className={`${HEAD} text-right`}>
                Amount
              </TableHead>
              <TableHead role="columnheader" className={HEAD}>
                Status
              </TableHead>
            </TableRow>
          </TableHeader>
          {shiftTransactions.length === 0 ? (
            <TableBody role="rowgroup" className="grid">
              <TableRow role="row" className={SHIFT_COLUMNS}>
                <TableCell role="cell" colSpan={5} className="col-span-full text-center text-slate-500">
                  No transactions on this shift yet.
                </TableCell>
              </TableRow>
            </TableBody>
          ) : (
            shiftBlocks(shiftTransactions.length, shown).map(({ key, start, end }) => (
              <ShiftBlock key={key} transactions={shiftTransactions.slice(start, end)} />
            ))
          )}
        </Table>
      </CardContent>
    </Card>
  );
});
