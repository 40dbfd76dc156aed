import { screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import {
  fakeCollectionsEachTest,
  openDesk,
  receiptShows,
  shownReceipt,
  transaction,
} from '../test-support/desk-harness';
import { receiptText } from './receipt-text';
import { DESK_TEST_MS } from '@/test-limits';

vi.mock('@/auth/credential-check', () => ({ verifyCredentials: () => Promise.resolve(true) }));

const api = fakeCollectionsEachTest();

const reprintField = () => screen.getByLabelText('Reprint by reference');
const reprintButton = () => screen.getByRole('button', { name: 'Reprint' });
const EMPTY_DESCRIPTION = 'The last receipt issued on this shift appears here.';
const SHOWN_DESCRIPTION = 'Patient copy — institution and bank copies queued to printer.';

describe('receipt panel and reprint', { timeout: DESK_TEST_MS }, () => {
  it.each(['', '   '])('with the reference %j makes no request and shows nothing', async (reference) => {
    const { user } = await openDesk();
    if (reference !== '') await user.type(reprintField(), reference);
    await user.type(reprintField(), '{Enter}');
    expect(reprintButton()).toBeDisabled();
    expect(api().getReceipt).not.toHaveBeenCalled();
    expect(screen.getByText(EMPTY_DESCRIPTION)).toBeInTheDocument();
    expect(screen.getByText('No payment recorded yet.')).toHaveClass('text-sm', 'text-slate-500');
  });

  it('shows the fetched receipt in place of the last one, clears field and note, and leaves the badge alone', async () => {
    api().listTransactions.mockRejectedValue(new Error('Failed to fetch'));
    const first = transaction({ id: 'TXN-00001' });
    const second = transaction({ id: 'TXN-00002', channel: 'momo', reference: 'MM 1' });
    api()
      .getReceipt.mockResolvedValueOnce(first)
      .mockRejectedValueOnce(new Error('No transaction TXN-0'))
      .mockResolvedValueOnce(second);
    const { user } = await openDesk();
    await screen.findByText('Offline — queue pending');

    await user.type(reprintField(), ' TXN-00001 {Enter}');
    expect(api().getReceipt).toHaveBeenLastCalledWith(' TXN-00001 ');
    await screen.findByText(SHOWN_DESCRIPTION);
    await user.type(reprintField(), 'TXN-0{Enter}');
    await screen.findByText('No transaction TXN-0');
    await user.clear(reprintField());
    await user.type(reprintField(), 'TXN-00002');
    await user.click(reprintButton());

    await receiptShows('TXN-00002');
    expect(screen.queryByText('No transaction TXN-0')).not.toBeInTheDocument();
    const block = document.querySelector('.receipt');
    expect(block?.textContent).toBe(receiptText(second));
    expect(block).toHaveClass('receipt', 'rounded-lg', 'border', 'bg-slate-50', 'p-4', 'text-slate-800');
    expect(reprintField()).toHaveValue('');
    expect(screen.getByText('Offline — queue pending')).toBeInTheDocument();
  });

  it.each([
    ['the service error text', new Error('Unknown reference'), 'Unknown reference'],
    ['a fallback for a non-error', null, 'Receipt lookup failed'],
  ])('on failure shows %s and keeps the receipt and the typed reference', async (_, failure, shown) => {
    api()
      .getReceipt.mockResolvedValueOnce(transaction({ id: 'TXN-00001' }))
      .mockRejectedValueOnce(failure);
    const { user } = await openDesk();
    await user.type(reprintField(), 'TXN-00001{Enter}');
    await screen.findByText(SHOWN_DESCRIPTION);
    await user.type(reprintField(), 'X{Enter}');
    expect(await screen.findByText(shown)).toHaveClass('text-sm', 'text-slate-500');
    expect(reprintField()).toHaveValue('X');
    expect(shownReceipt()).toContain('Receipt   : TXN-00001');
  });
});
