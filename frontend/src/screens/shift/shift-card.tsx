import { memo } from 'react';
import type { Transaction } from '@/client/records';
import { channelLabel } from '../channel-label';
import { formatMoney, formatTime } from '@/formats/format';
import {
  Badge,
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
  return (
    <Card>
      <CardHeader>
        <CardTitle>Shift Transactions</CardTitle>
        <CardDescription>{shiftSummary(shiftTransactions.length, agentName)}</CardDescription>
      </CardHeader>
      <CardContent>
        <Table>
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
              shiftTransactions.map((transaction) => (
                <TableRow key={transaction.id}>
                  <TableCell className="text-slate-500">{formatTime(transaction.time)}</TableCell>
                  <TableCell className="font-medium">{transaction.patientName}</TableCell>
                  <TableCell>{channelLabel(transaction.channel)}</TableCell>
                  <TableCell className="text-right">{formatMoney(transaction.amount)}</TableCell>
                  <TableCell>
                    <Badge variant="outline" className="border-emerald-200 bg-emerald-50 text-emerald-700">
                      ✓ Synced
                    </Badge>
                  </TableCell>
                </TableRow>
              ))
            )}
          </TableBody>
        </Table>
      </CardContent>
    </Card>
  );
});
