import { memo, useLayoutEffect, useRef } from 'react';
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
import { SHIFT_COLUMNS } from './shift-columns';
import { ShiftRows } from './shift-rows';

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
 * desk re-renders on every keystroke in its fields.
 *
 * Every row stays in the page, in blocks that the browser skips while they
 * are off screen; ShiftRows puts them in the table, after the head that React
 * draws. The table and its blocks are laid out as plain blocks, one under
 * another (as a grid, the table's 200 blocks were all measured again for each
 * one added), and each row as a grid of fixed columns, not by the browser's
 * table layout; the table keeps its table elements and names the role of
 * each, as some browsers drop a table's semantics once it is not laid out as
 * one. The card goes without the :has() rules that fit a card to a footer,
 * which under 10,000 rows cost some 10 ms of style for every block added.
 */
export const ShiftCard = memo(function ShiftCard({ shiftTransactions, agentName }: ShiftCardProps) {
  const table = useRef<HTMLTableElement>(null);
  const rows = useRef<ShiftRows | null>(null);
  // Before the browser paints, so that the count and the top rows of a list
  // appear in the same frame.
  useLayoutEffect(() => {
    rows.current ??= new ShiftRows(table.current!);
    rows.current.show(shiftTransactions);
  }, [shiftTransactions]);
  useLayoutEffect(() => () => rows.current?.stop(), []);

  return (
    <Card fitted={false}>
      <CardHeader>
        <CardTitle>Shift Transactions</CardTitle>
        <CardDescription>{shiftSummary(shiftTransactions.length, agentName)}</CardDescription>
      </CardHeader>
      <CardContent>
        <Table ref={table} regionLabel="Shift Transactions" role="table" contained className="flow-root min-w-min">
          <TableHeader role="rowgroup" className="flow-root">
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
          {shiftTransactions.length === 0 && (
            <TableBody role="rowgroup" className="flow-root">
              <TableRow role="row" className={SHIFT_COLUMNS}>
                <TableCell role="cell" colSpan={5} className="col-span-full text-center text-slate-500">
                  No transactions on this shift yet.
                </TableCell>
              </TableRow>
            </TableBody>
          )}
        </Table>
      </CardContent>
    </Card>
  );
});
