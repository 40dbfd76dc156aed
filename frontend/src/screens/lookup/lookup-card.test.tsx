import { act, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Invoice } from '@/client/records';
import {
  deferred,
  fakeCollectionsEachTest,
  invoice,
  lookupField,
  openDesk,
  transaction,
} from '../test-support/desk-harness';
import { DESK_TEST_MS } from '@/test-limits';

vi.mock('@/auth/credential-check', () => ({ verifyCredentials: () => Promise.resolve(true) }));

const api = fakeCollectionsEachTest();

const searchButton = () => screen.getByRole('button', { name: 'Search' });
const amountField = () => screen.getByLabelText('Amount (GHS)');
const receiptPanelEmpty = () => screen.queryByText('No payment recorded yet.') !== null;

describe('invoice lookup', { timeout: DESK_TEST_MS }, () => {
  it.each([
    [150, 'GHS 150.00', '150.00'],
    [1234.5, 'GHS 1,234.50', '1234.50'],
  ])('shows an invoice of %d as %s due and prefills %s', async (amount, due, prefill) => {
    const { user } = await openDesk();
    api().getInvoice.mockResolvedValue(invoice({ amount, status: 'Unpaid' }));
    await user.type(lookupField(), 'INV-2024-00847');
    await user.click(searchButton());
    expect(await screen.findByText(due)).toBeInTheDocument();
    expect(screen.getByText('Amount due')).toBeInTheDocument();
    expect(screen.getByText('Ama Mensah')).toBeInTheDocument();
    expect(screen.getByText('P-00847 · Outpatient consultation')).toBeInTheDocument();
    expect(screen.getByText('INV-2024-00847 · Unpaid')).toBeInTheDocument();
    expect(amountField()).toHaveValue(prefill);
    expect(amountField()).toBeEnabled();
  });

  it('sends the query as typed, blanks included, and reports not-found with the trimmed query', async () => {
    const { user } = await openDesk();
    api().getInvoice.mockResolvedValue({} as Invoice);
    await user.type(lookupField(), '  INV/7 {Enter}');
    expect(api().getInvoice).toHaveBeenCalledWith('  INV/7 ');
    expect(await screen.findByText('No invoice found for INV/7')).toHaveClass('text-sm', 'text-slate-500');
  });

  it.each([null, false, 0, '', {}, { amount: '150' }, { amount: null }, 'INV-1'])(
    'counts the answer %j as no invoice found',
    async (answer) => {
      const { user } = await openDesk();
      api().getInvoice.mockResolvedValue(answer as unknown as Invoice);
      await user.type(lookupField(), 'P-00001{Enter}');
      expect(await screen.findByText('No invoice found for P-00001')).toBeInTheDocument();
      expect(amountField()).toHaveValue('');
      expect(amountField()).toBeDisabled();
    },
  );

  it.each([
    ['the service error text', new Error('Invoice INV-9 is already paid'), 'Invoice INV-9 is already paid'],
    ['an empty error text', new Error(''), null],
    ['a thrown non-error', 'boom', 'Lookup failed'],
  ])('shows %s when the call fails', async (_, failure, shown) => {
    const { user } = await openDesk();
    api().getInvoice.mockResolvedValueOnce(invoice()).mockRejectedValueOnce(failure);
    await user.type(lookupField(), 'INV-9{Enter}');
    await screen.findByText('Ama Mensah');
    await user.type(screen.getByLabelText('Reference'), 'slip 4');
    await user.type(lookupField(), '{Enter}');
    await waitFor(() => expect(screen.queryByText('Ama Mensah')).not.toBeInTheDocument());
    if (shown !== null) expect(screen.getByText(shown)).toBeInTheDocument();
    expect(amountField()).toHaveValue('');
    expect(screen.getByLabelText('Reference')).toHaveValue('slip 4');
  });

  it.each(['', '   '])(
    'on Enter with the query %j asks nothing, clears the invoice, the amount and the receipt',
    async (query) => {
      const { user } = await openDesk();
      api().getInvoice.mockResolvedValue(invoice());
      api().getReceipt.mockResolvedValue(transaction());
      await user.type(lookupField(), 'INV-2024-00847{Enter}');
      await screen.findByText('Ama Mensah');
      await user.type(screen.getByLabelText('Reprint by reference'), 'TXN-00001{Enter}');
      await waitFor(() => expect(receiptPanelEmpty()).toBe(false));

      await user.clear(lookupField());
      await user.type(lookupField(), `${query}{Enter}`);
      expect(screen.getByText('Enter an invoice number or patient ID.')).toBeInTheDocument();
      expect(searchButton()).toBeDisabled();
      expect(screen.queryByText('Ama Mensah')).not.toBeInTheDocument();
      expect(amountField()).toHaveValue('');
      expect(receiptPanelEmpty()).toBe(true);
      expect(api().getInvoice).toHaveBeenCalledTimes(1);
    },
  );

  it('empties the reference and the message on success, keeps the channel and the query', async () => {
    const { user } = await openDesk();
    api().getInvoice.mockRejectedValueOnce(new Error('Not found')).mockResolvedValue(invoice());
    await user.click(screen.getByRole('button', { name: 'Card' }));
    await user.type(lookupField(), 'P-00847{Enter}');
    await screen.findByText('Not found');
    await user.type(lookupField(), '{Enter}');
    await screen.findByText('Ama Mensah');
    await user.type(screen.getByLabelText('Reference'), 'POS 1');
    await user.type(lookupField(), '{Enter}');
    await waitFor(() => expect(screen.getByLabelText('Reference')).toHaveValue(''));
    expect(screen.queryByText('Not found')).not.toBeInTheDocument();
    expect(lookupField()).toHaveValue('P-00847');
    expect(screen.getByRole('button', { name: 'Card' })).toHaveAttribute('data-variant', 'default');
  });

  it('turns the badge back to connected after a failed list fetch', async () => {
    api().listTransactions.mockRejectedValue(new Error('Failed to fetch'));
    const { user } = await openDesk();
    expect(await screen.findByText('Offline — queue pending')).toBeInTheDocument();
    api().getInvoice.mockRejectedValueOnce(new Error('Not found')).mockResolvedValueOnce(invoice());
    await user.type(lookupField(), 'P-00847{Enter}');
    await screen.findByText('Not found');
    expect(screen.getByText('Offline — queue pending')).toBeInTheDocument();
    await user.type(lookupField(), '{Enter}');
    expect(await screen.findByText('Local server connected')).toBeInTheDocument();
  });

  it.each([
    ['succeeds', (d: ReturnType<typeof deferred<Invoice>>) => d.resolve(invoice({ patientName: 'Stale Patient' }))],
    ['fails', (d: ReturnType<typeof deferred<Invoice>>) => d.reject(new Error('stale failure'))],
  ])('ignores an earlier lookup that %s after a newer one has answered', async (_, settleStale) => {
    const { user } = await openDesk();
    const stale = deferred<Invoice>();
    api()
      .getInvoice.mockReturnValueOnce(stale.promise)
      .mockResolvedValueOnce(invoice({ patientName: 'Kofi Boateng' }));
    await user.type(lookupField(), 'P-1{Enter}');
    await user.type(lookupField(), '2{Enter}');
    await screen.findByText('Kofi Boateng');
    await act(async () => {
      settleStale(stale);
      await stale.promise.catch(() => undefined);
    });
    expect(screen.getByText('Kofi Boateng')).toBeInTheDocument();
    expect(screen.queryByText('Stale Patient')).not.toBeInTheDocument();
    expect(screen.queryByText('stale failure')).not.toBeInTheDocument();
  });
});
