import { act, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Transaction } from '@/client/records';
import {
  deferred,
  fakeCollectionsEachTest,
  invoice,
  lookupField,
  openDesk,
  recordButton,
  signIn,
  transaction,
} from '../test-support/desk-harness';
import { FIRST_ROWS, ROWS_PER_FRAME, shiftSummary } from './shift-card';
import { DESK_TEST_MS } from '@/test-limits';

vi.mock('@/auth/credential-check', () => ({ verifyCredentials: () => Promise.resolve(true) }));

const api = fakeCollectionsEachTest();

const bodyRows = () => within(screen.getAllByRole('rowgroup')[1]!).getAllByRole('row');
const cellTexts = (row: HTMLElement) =>
  within(row)
    .getAllByRole('cell')
    .map((cell) => cell.textContent);

describe('shiftSummary', () => {
  it.each([
    [0, '0 payments collected by Edem Kpodo.'],
    [1, '1 payment collected by Edem Kpodo.'],
    [2, '2 payments collected by Edem Kpodo.'],
  ])('describes %d entries', (count, text) => {
    expect(shiftSummary(count, 'Edem Kpodo')).toBe(text);
  });
});

describe('shift transactions and the connection badge', { timeout: DESK_TEST_MS }, () => {
  it('shows the header row and one empty-shift row across the five columns', async () => {
    await openDesk();
    const headings = screen.getAllByRole('columnheader').map((cell) => cell.textContent);
    expect(headings).toEqual(['Time', 'Patient', 'Channel', 'Amount', 'Status']);
    expect(screen.getByRole('columnheader', { name: 'Amount' })).toHaveClass('text-right');
    const [row] = bodyRows();
    const cell = within(row!).getByRole('cell');
    expect(cell).toHaveTextContent('No transactions on this shift yet.');
    expect(cell).toHaveAttribute('colspan', '5');
    expect(cell).toHaveClass('text-center', 'text-slate-500');
  });

  it("lists only the agent's own payments, exactly by name and in the service's order", async () => {
    api().listTransactions.mockResolvedValue([
      transaction({
        id: 'T1',
        agent: 'e.kpodo',
        patientName: 'Ama Mensah',
        channel: 'momo',
        amount: 1234.5,
        time: '2026-03-02T13:45:00',
      }),
      transaction({ id: 'T2', agent: 'a.owusu', patientName: 'Other Agent' }),
      transaction({ id: 'T3', agent: 'E.Kpodo', patientName: 'Case Differs' }),
      transaction({ id: 'T4', agent: ' e.kpodo ', patientName: 'Blanks Differ' }),
      transaction({
        id: 'T5',
        agent: 'e.kpodo',
        patientName: 'Kofi Boateng',
        channel: 'cash',
        amount: 20,
        time: '2026-03-02T09:05:07',
      }),
    ]);
    await openDesk('e.kpodo');
    expect(await screen.findByText('2 payments collected by e.kpodo.')).toBeInTheDocument();
    expect(bodyRows().map(cellTexts)).toEqual([
      ['13:45:00', 'Ama Mensah', 'Mobile Money', 'GHS 1,234.50', '✓ Synced'],
      ['09:05:07', 'Kofi Boateng', 'Cash', 'GHS 20.00', '✓ Synced'],
    ]);
    const cells = within(bodyRows()[0]!).getAllByRole('cell');
    expect(cells[0]).toHaveClass('text-slate-500');
    expect(cells[1]).toHaveClass('font-medium');
    expect(cells[3]).toHaveClass('text-right');
    expect(within(cells[4]!).getByText('✓ Synced')).toHaveClass(
      'border-emerald-200',
      'bg-emerald-50',
      'text-emerald-700',
    );
  });

  it('draws a shift longer than one slice whole, in the order listed', async () => {
    const count = FIRST_ROWS + ROWS_PER_FRAME + 5;
    const shift = Array.from({ length: count }, (_, index) =>
      transaction({ id: `TXN-${index}`, agent: 'e.kpodo', patientName: `Patient ${index}` }),
    );
    api().listTransactions.mockResolvedValue(shift);
    await openDesk('e.kpodo');
    expect(await screen.findByText(`${count} payments collected by e.kpodo.`)).toBeInTheDocument();
    // The rows are read straight from the table body: a role query works out
    // the accessibility tree of every row each time it looks, which on 200
    // rows took most of this test's 46 s on a busy two-core machine.
    const drawnRows = () => [...document.querySelectorAll<HTMLTableRowElement>('[data-slot="table-body"] tr')];
    await waitFor(() => expect(drawnRows()).toHaveLength(count), { timeout: 30_000 });
    expect(drawnRows().map((row) => row.cells[1]?.textContent)).toEqual(shift.map((t) => t.patientName));
  });

  it.each([
    ['a failed call', () => Promise.reject(new Error('Failed to fetch'))],
    ['an object answer', () => Promise.resolve({ transactions: [] })],
    ['a null answer', () => Promise.resolve(null)],
  ])('after %s turns the badge amber and keeps the rows', async (_, failingAnswer) => {
    api().listTransactions.mockResolvedValueOnce([transaction({ id: 'T1', agent: 'e.kpodo' })]);
    const { user } = await openDesk('e.kpodo');
    expect(await screen.findByText('1 payment collected by e.kpodo.')).toBeInTheDocument();
    const badge = screen.getByText('Local server connected');
    expect(badge).toHaveClass('border-emerald-200', 'bg-emerald-50', 'text-emerald-700');

    api().listTransactions.mockImplementation(failingAnswer as unknown as () => Promise<Transaction[]>);
    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    await signIn(user, 'e.kpodo');
    const offline = await screen.findByText('Offline — queue pending');
    expect(offline).toHaveClass('border-amber-200', 'bg-amber-50', 'text-amber-700');
    expect(offline.querySelector('svg')).toHaveClass('mr-1', 'size-3');
    expect(screen.getByText('1 payment collected by e.kpodo.')).toBeInTheDocument();
    expect(bodyRows()).toHaveLength(1);
  });

  it('does not let the sign-in fetch, answering last, undo the list fetched after a payment', async () => {
    const signInList = deferred<Transaction[]>();
    const recorded = transaction({ id: 'TXN-00009', agent: 'e.kpodo', patientName: 'Ama Mensah' });
    api().listTransactions.mockReturnValueOnce(signInList.promise).mockResolvedValueOnce([recorded]);
    api().getInvoice.mockResolvedValue(invoice());
    api().recordPayment.mockResolvedValue(recorded);
    const { user } = await openDesk('e.kpodo');
    await user.type(lookupField(), 'INV-2024-00847{Enter}');
    await screen.findByText('Amount due');
    await user.click(recordButton());
    expect(await screen.findByText('1 payment collected by e.kpodo.')).toBeInTheDocument();

    await act(async () => {
      signInList.reject(new Error('timed out'));
      await signInList.promise.catch(() => undefined);
    });
    expect(screen.getByText('1 payment collected by e.kpodo.')).toBeInTheDocument();
    expect(screen.getByText('Local server connected')).toBeInTheDocument();
  });
});
