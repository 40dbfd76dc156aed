import { act, render, screen, waitFor, within } from '@testing-library/react';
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
import { ShiftCard, shiftSummary } from './shift-card';
import { FIRST_ROWS, ROWS_PER_BLOCK } from './shift-rows';
import { DESK_TEST_MS } from '@/test-limits';

vi.mock('@/auth/credential-check', () => ({
  verifyCredentials: () => Promise.resolve({ kind: 'accepted', grant: { accessToken: 'test-token' } }),
}));

const api = fakeCollectionsEachTest();

const bodyRows = () =>
  screen
    .getAllByRole('rowgroup')
    .slice(1)
    .flatMap((body) => within(body).getAllByRole('row'));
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

describe('ShiftCard drawing a long shift', { timeout: DESK_TEST_MS }, () => {
  /** `count` payments, the newest on top, each with a patient name of its own. */
  const shiftOf = (count: number, day = 'Mon') =>
    Array.from({ length: count }, (_, index) =>
      transaction({ id: `${day}-${count - index}`, agent: 'e.kpodo', patientName: `${day} patient ${count - index}` }),
    );
  const patientsOf = (shift: Transaction[]) => shift.map((t) => t.patientName);
  // The rows are read straight from the table's bodies: a role query works
  // out the accessibility tree of every row each time it looks, which on
  // hundreds of rows takes most of a minute on a busy machine.
  const drawnRows = () => [...document.querySelectorAll<HTMLTableRowElement>('[data-slot="table-body"] tr')];
  const drawnPatients = () => drawnRows().map((row) => row.cells[1]?.textContent);
  const drawCard = (shift: Transaction[]) => render(<ShiftCard shiftTransactions={shift} agentName="e.kpodo" />);
  const allDrawn = async (shift: Transaction[]) =>
    waitFor(() => expect(drawnPatients()).toEqual(patientsOf(shift)), { timeout: 30_000 });

  const SHIFT = 2 * ROWS_PER_BLOCK + 50;
  /** The rows drawn at once: the top of `shift`, at least FIRST_ROWS of them, not all. */
  const expectTopDrawn = (shift: Transaction[]) => {
    const drawn = drawnPatients();
    expect(drawn.length).toBeGreaterThanOrEqual(FIRST_ROWS);
    expect(drawn.length).toBeLessThan(shift.length);
    expect(drawn).toEqual(patientsOf(shift).slice(0, drawn.length));
  };

  it('draws the top rows at once, then every row once, in the order listed', async () => {
    const shift = shiftOf(SHIFT);
    drawCard(shift);
    expectTopDrawn(shift);
    await allDrawn(shift);
    expect(screen.getByText(`${SHIFT} payments collected by e.kpodo.`)).toBeInTheDocument();
  });

  it('puts each new payment on top and keeps every other row as it was drawn', async () => {
    const shift = shiftOf(SHIFT);
    const { rerender } = drawCard(shift);
    await allDrawn(shift);
    // The first payment starts a block of its own on top, the second goes into it.
    for (const count of [SHIFT + 1, SHIFT + 2]) {
      const before = drawnRows();
      const paid = shiftOf(count);
      rerender(<ShiftCard shiftTransactions={paid} agentName="e.kpodo" />);
      // Drawn in the update that brings the list, not a slice later.
      expect(drawnPatients()).toEqual(patientsOf(paid));
      // Every row below the new one is the very element drawn before.
      const after = drawnRows();
      expect(after.slice(1).filter((row, index) => row !== before[index])).toEqual([]);
    }
  });

  it('loses no row and draws none twice when a payment arrives while the list is drawn', async () => {
    const shift = shiftOf(SHIFT);
    const { rerender } = drawCard(shift);
    expectTopDrawn(shift);
    const paid = shiftOf(SHIFT + 1);
    rerender(<ShiftCard shiftTransactions={paid} agentName="e.kpodo" />);
    await allDrawn(paid);
  });

  it('keeps every row once when lists replace one another while a long list is drawn', async () => {
    const shift = shiftOf(20 * ROWS_PER_BLOCK);
    const { rerender } = drawCard(shift);
    await waitFor(() => expect(drawnRows().length).toBeGreaterThan(FIRST_ROWS));
    // Two payments on top, then the oldest row gone and a changed name, mid-way.
    const paid = shiftOf(shift.length + 2);
    rerender(<ShiftCard shiftTransactions={paid} agentName="e.kpodo" />);
    const changed = paid.slice(0, -1).map((t, index) => (index === 30 ? { ...t, patientName: 'Renamed' } : t));
    rerender(<ShiftCard shiftTransactions={changed} agentName="e.kpodo" />);
    await allDrawn(changed);
    expect(new Set(drawnRows()).size).toBe(changed.length);
  });

  it('draws the whole list even when every look at the clock says a slice has run its time', async () => {
    // A clock that jumps (a long pause, a throttled page) must still leave
    // each slice drawing a block, never waiting for a slice that draws none.
    let clock = 0;
    const now = vi.spyOn(performance, 'now').mockImplementation(() => (clock += 1000));
    try {
      const shift = shiftOf(FIRST_ROWS + 3 * ROWS_PER_BLOCK);
      drawCard(shift);
      await allDrawn(shift);
      expect(new Set(drawnRows()).size).toBe(shift.length);
    } finally {
      now.mockRestore();
    }
  });

  it('draws every text of a payment as text, never as markup', async () => {
    const names = [
      '<img src=x onerror="window.hit=1">',
      '</td></tr><tr><td>forged',
      'Ama &amp; Kofi &lt;b&gt;',
      '<!-- a comment',
      '"quoted" & \'single\'',
    ];
    const shift = names.map((patientName, index) =>
      transaction({ id: `T${index}`, agent: 'e.kpodo', patientName, amount: index }),
    );
    drawCard(shift);
    await allDrawn(shift);
    expect(document.querySelector('[data-slot="table-body"] img, [data-slot="table-body"] b')).toBeNull();
    expect(drawnRows().map((row) => row.cells.length)).toEqual(names.map(() => 5));
  });

  it("replaces the whole list with another day's, from the top", async () => {
    const shift = shiftOf(SHIFT);
    const { rerender } = drawCard(shift);
    await allDrawn(shift);
    const nextDay = shiftOf(ROWS_PER_BLOCK + 20, 'Tue');
    rerender(<ShiftCard shiftTransactions={nextDay} agentName="e.kpodo" />);
    expectTopDrawn(nextDay);
    await allDrawn(nextDay);
    expect(screen.getByText(`${ROWS_PER_BLOCK + 20} payments collected by e.kpodo.`)).toBeInTheDocument();
  });
});
