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
import { ShiftRow } from './shift-row';
import { useRevealedCount } from './use-revealed-count';

/**
 * Rows drawn in the frame that brings a list. The table starts some 660 px
 * down the desk, so this fills the rest of a window 1080 px high.
 */
export const FIRST_ROWS = 12;
/** Rows added after each painted frame until the whole list is drawn. */
export const ROWS_PER_FRAME = 200;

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
 */
export const ShiftCard = memo(function ShiftCard({ shiftTransactions, agentName }: ShiftCardProps) {
  const shown = useRevealedCount(shiftTransactions.length, FIRST_ROWS, ROWS_PER_FRAME);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Shift Transactions</CardTitle>
        <CardDescription>{shiftSummary(shiftTransactions.length, agentName)}</CardDescription>
      </CardHeader>
      <CardContent>
        <Table regionLabel="Shift Transactions">
          <TableHeader>
            <TableRow>
              <TableHead>Time</TableHead>
              <TableHead>Patient</TableHead>
              <TableHead>Channel</TableHead>
              <TableHead className="text-right">Amount</TableHead>
              <TableHead>Status</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {shiftTransactions.length === 0 ? (
              <TableRow>
                <TableCell colSpan={5} className="text-center text-slate-500">
                  No transactions on this shift yet.
                </TableCell>
              </TableRow>
            ) : (
              shiftTransactions
                .slice(0, shown)
                .map((transaction) => <ShiftRow key={transaction.id} transaction={transaction} />)
            )}
          </TableBody>
        </Table>
      </CardContent>
    </Card>
  );
});
