import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { AgentDesk } from './agent-desk';
import {
  fakeCollectionsEachTest,
  invoice,
  lookupField,
  openDesk,
  receiptShows,
  shownReceipt,
  signIn,
  transaction,
} from './test-support/desk-harness';
import { DESK_TEST_MS } from '@/test-limits';

vi.mock('@/auth/credential-check', () => ({ verifyCredentials: () => Promise.resolve(true) }));

const api = fakeCollectionsEachTest();

describe('AgentDesk', { timeout: DESK_TEST_MS }, () => {
  it('shows only the sign-in screen and makes no request before sign-in', async () => {
    const user = userEvent.setup({ delay: null });
    render(<AgentDesk />);
    expect(screen.getByText('Agent Desktop — Collection Point')).toBeInTheDocument();
    expect(screen.queryByRole('banner')).not.toBeInTheDocument();
    await user.type(screen.getByLabelText('Username'), 'e.kpodo');
    for (const operation of Object.values(api())) expect(operation).not.toHaveBeenCalled();
  });

  it('opens the desk with the header, the four cards and the agent name', async () => {
    await openDesk('  Ama Owusu ');
    const header = screen.getByRole('banner');
    expect(header).toHaveTextContent('Agent Desktop — Collection Point');
    expect(header).toHaveTextContent('Ama Owusu');
    expect(header).toHaveTextContent('Collection Agent');
    expect(header).toHaveTextContent('Local server connected');
    for (const title of ['Invoice Lookup', 'Record Payment', 'Receipt', 'Shift Transactions']) {
      expect(screen.getAllByText(title).length).toBeGreaterThan(0);
    }
    expect(screen.getByText('0 payments collected by Ama Owusu.')).toBeInTheDocument();
    expect(api().listTransactions).toHaveBeenCalledTimes(1);
  });

  it('keeps the desk state across sign out, shows a fresh sign-in form and refreshes at the next sign-in', async () => {
    const { user } = await openDesk('e.kpodo');
    api().getInvoice.mockResolvedValue(invoice({ amount: 80 }));
    api().getReceipt.mockResolvedValue(transaction({ id: 'TXN-00007' }));
    await user.type(lookupField(), 'INV-2024-00847{Enter}');
    await screen.findByText('Ama Mensah');
    await user.click(screen.getByRole('button', { name: 'Mobile Money' }));
    await user.type(screen.getByLabelText('Reference'), 'MM-1');
    await user.type(screen.getByLabelText('Reprint by reference'), 'TXN-00007{Enter}');
    await receiptShows('TXN-00007');
    await user.type(screen.getByLabelText('Reprint by reference'), 'TXN-9');

    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    expect(screen.queryByRole('banner')).not.toBeInTheDocument();
    expect(screen.getByLabelText('Username')).toHaveValue('');
    expect(screen.getByLabelText('Password')).toHaveValue('');
    expect(screen.getByLabelText('Username')).toHaveFocus();

    await signIn(user, 'a.owusu');
    await screen.findByText('a.owusu');
    await waitFor(() => expect(api().listTransactions).toHaveBeenCalledTimes(2));
    expect(lookupField()).toHaveValue('INV-2024-00847');
    expect(screen.getByText('Ama Mensah')).toBeInTheDocument();
    expect(screen.getByLabelText('Amount (GHS)')).toHaveValue('80.00');
    expect(screen.getByLabelText('Reference')).toHaveValue('MM-1');
    expect(screen.getByRole('button', { name: 'Mobile Money' })).toHaveAttribute('data-variant', 'default');
    expect(screen.getByLabelText('Reprint by reference')).toHaveValue('TXN-9');
    expect(shownReceipt()).toContain('Receipt   : TXN-00007');
  });
});
