import { act, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Transaction } from '@/client/records';
import {
  deferred,
  fakeCollectionsEachTest,
  invoice,
  lookupField,
  openDesk,
  receiptShows,
  recordButton,
  shownReceipt,
  signIn,
  transaction,
} from '../test-support/desk-harness';
import { DESK_TEST_MS } from '@/test-limits';

vi.mock('@/auth/credential-check', () => ({ verifyCredentials: () => Promise.resolve(true) }));

const api = fakeCollectionsEachTest();
beforeEach(() => {
  api().getInvoice.mockResolvedValue(invoice({ id: 'INV-2024-00847', amount: 150 }));
});

const amountField = () => screen.getByLabelText('Amount (GHS)');
const referenceField = () => screen.getByLabelText('Reference');
const channelButton = (label: string) => screen.getByRole('button', { name: label });

type Desk = Awaited<ReturnType<typeof openDesk>>;

async function deskWithInvoice(userName = 'e.kpodo') {
  const desk = await openDesk(userName);
  await desk.user.type(lookupField(), 'INV-2024-00847{Enter}');
  await screen.findByText('Ama Mensah');
  return desk;
}

describe('payment recording', { timeout: DESK_TEST_MS }, () => {
  it('keeps the fields and the button closed without an invoice, while the channels still switch', async () => {
    const { user } = await openDesk();
    expect(amountField()).toBeDisabled();
    expect(referenceField()).toBeDisabled();
    expect(recordButton()).toBeDisabled();
    const labels = within(screen.getByText('Channel', { selector: 'label' }).parentElement!)
      .getAllByRole('button')
      .map((button) => button.textContent);
    expect(labels).toEqual(['Cash', 'Card', 'Mobile Money']);
    expect(channelButton('Cash')).toHaveAttribute('data-variant', 'default');
    await user.click(channelButton('Mobile Money'));
    expect(channelButton('Mobile Money')).toHaveAttribute('data-variant', 'default');
    expect(channelButton('Cash')).toHaveAttribute('data-variant', 'outline');
  });

  it.each([
    ['', false],
    ['0', false],
    ['-5', false],
    ['1,234.50', false],
    ['GHS 20', false],
    ['20abc', false],
    ['0.01', true],
  ])('with the amount %j the record button is enabled: %s', async (amount, enabled) => {
    const { user } = await deskWithInvoice();
    await user.clear(amountField());
    if (amount !== '') await user.type(amountField(), amount);
    expect(recordButton().hasAttribute('disabled')).toBe(!enabled);
  });

  it('sends the prefilled amount as a number with the fallback agent name and an empty reference', async () => {
    api().recordPayment.mockResolvedValue(transaction());
    const { user } = await deskWithInvoice('');
    await user.click(channelButton('Mobile Money'));
    await user.click(recordButton());
    const request = api().recordPayment.mock.calls[0]![0];
    expect(Object.keys(request)).toEqual(['invoiceId', 'channel', 'amount', 'reference', 'agent']);
    expect(request).toEqual({
      invoiceId: 'INV-2024-00847',
      channel: 'momo',
      amount: 150,
      reference: '',
      agent: 'Edem Kpodo',
    });
  });

  it('sends a typed amount converted and the reference untrimmed; Enter in the fields records nothing', async () => {
    api().recordPayment.mockResolvedValue(transaction());
    const { user } = await deskWithInvoice();
    await user.clear(amountField());
    await user.type(amountField(), ' 12.5 {Enter}');
    await user.type(referenceField(), '  slip 9 {Enter}');
    expect(api().recordPayment).not.toHaveBeenCalled();
    await user.click(recordButton());
    expect(api().recordPayment).toHaveBeenCalledWith(
      expect.objectContaining({ amount: 12.5, reference: '  slip 9 ', agent: 'e.kpodo', channel: 'cash' }),
      expect.any(String),
    );
  });

  it('shows the receipt, clears the desk for the next patient, keeps the channel and lists the payment', async () => {
    const recorded = transaction({ id: 'TXN-00031', channel: 'card', agent: 'e.kpodo', patientName: 'Ama Mensah' });
    api().recordPayment.mockResolvedValue(recorded);
    const { user } = await deskWithInvoice();
    api().listTransactions.mockResolvedValue([recorded]);
    await user.click(channelButton('Card'));
    await user.type(referenceField(), 'POS 77');
    await user.click(recordButton());

    await receiptShows('TXN-00031');
    expect(screen.getByText('Patient copy — institution and bank copies queued to printer.')).toBeInTheDocument();
    expect(lookupField()).toHaveValue('');
    expect(amountField()).toHaveValue('');
    expect(referenceField()).toHaveValue('');
    expect(screen.queryByText('Amount due')).not.toBeInTheDocument();
    expect(channelButton('Card')).toHaveAttribute('data-variant', 'default');
    expect(await screen.findByText('1 payment collected by e.kpodo.')).toBeInTheDocument();
    expect(api().listTransactions).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['the service error text', new Error('Amount exceeds the balance due'), 'Amount exceeds the balance due'],
    ['a fallback for a non-error', { status: 500 }, 'Could not record payment'],
  ])('shows %s under the lookup field and keeps every field', async (_, failure, shown) => {
    api().recordPayment.mockRejectedValue(failure);
    const { user } = await deskWithInvoice();
    await user.click(channelButton('Card'));
    await user.type(referenceField(), 'POS 77');
    await user.click(recordButton());
    expect(await screen.findByText(shown)).toHaveClass('text-sm', 'text-slate-500');
    expect(screen.getByText('Ama Mensah')).toBeInTheDocument();
    expect(amountField()).toHaveValue('150.00');
    expect(referenceField()).toHaveValue('POS 77');
    expect(channelButton('Card')).toHaveAttribute('data-variant', 'default');
    expect(recordButton()).toBeEnabled();
    expect(api().listTransactions).toHaveBeenCalledTimes(1);
  });

  it('records once however quickly the button is pressed twice, and holds it until the answer', async () => {
    const answer = deferred<Transaction>();
    api().recordPayment.mockReturnValue(answer.promise);
    const { user } = await deskWithInvoice();
    const button = recordButton();
    act(() => {
      button.click();
      button.click();
    });
    await user.click(button);
    expect(api().recordPayment).toHaveBeenCalledTimes(1);
    expect(button).toBeDisabled();
    await act(async () => {
      answer.reject(new Error('Service busy'));
      await answer.promise.catch(() => undefined);
    });
    await waitFor(() => expect(recordButton()).toBeEnabled());
    expect(screen.getByText('Service busy')).toBeInTheDocument();
  });
});

describe('the hold on Record Payment', { timeout: DESK_TEST_MS }, () => {
  it.each([
    ['succeeds', (answer: ReturnType<typeof deferred<Transaction>>) => answer.resolve(transaction({ id: 'TXN-LATE' }))],
    ['fails', (answer: ReturnType<typeof deferred<Transaction>>) => answer.reject(new Error('Service busy'))],
  ])('ends at sign out, and a press that %s after it leaves the next sign-in alone', async (_, settle) => {
    const answer = deferred<Transaction>();
    api().recordPayment.mockReturnValueOnce(answer.promise);
    const { user } = await deskWithInvoice();
    await user.type(referenceField(), 'HELD-1');
    await user.click(recordButton());
    expect(recordButton()).toBeDisabled();

    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    await signIn(user, 'a.owusu');
    await screen.findByText('a.owusu');
    expect(recordButton()).toBeEnabled();
    await act(async () => {
      settle(answer);
      await answer.promise.catch(() => undefined);
    });
    expect(shownReceipt()).toBeNull();
    expect(screen.queryByText('Service busy')).not.toBeInTheDocument();
    expect(screen.getByText('Ama Mensah')).toBeInTheDocument();
    expect(referenceField()).toHaveValue('HELD-1');
    expect(recordButton()).toBeEnabled();
    expect(api().listTransactions).toHaveBeenCalledTimes(2);
  });

  it("is not released by the earlier sign-in's answer while the next sign-in's press waits", async () => {
    const first = deferred<Transaction>();
    const second = deferred<Transaction>();
    api().recordPayment.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { user } = await deskWithInvoice();
    await user.click(recordButton());
    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    await signIn(user, 'a.owusu');
    await screen.findByText('a.owusu');
    await user.click(recordButton());
    expect(recordButton()).toBeDisabled();
    await act(async () => {
      first.reject(new Error('Service busy'));
      await first.promise.catch(() => undefined);
    });
    expect(recordButton()).toBeDisabled();
    await act(async () => {
      second.resolve(transaction({ id: 'TXN-00040', agent: 'a.owusu' }));
      await second.promise;
    });
    await receiptShows('TXN-00040');
  });
});

describe('payment recording under idempotency keys', { timeout: DESK_TEST_MS }, () => {
  const sentKeys = () => api().recordPayment.mock.calls.map((call) => call[1]);

  it('sends the same payment again under its key after a failure, and a new payment under a new key', async () => {
    api()
      .recordPayment.mockRejectedValueOnce(new TypeError('Failed to fetch'))
      .mockResolvedValueOnce(transaction({ id: 'TXN-00031' }))
      .mockResolvedValueOnce(transaction({ id: 'TXN-00032' }));
    const { user } = await deskWithInvoice();
    await user.click(recordButton());
    await screen.findByText('Failed to fetch');
    await user.click(recordButton());
    await receiptShows('TXN-00031');

    await user.type(lookupField(), 'INV-2024-00847{Enter}');
    await screen.findByText('Ama Mensah');
    await user.click(recordButton());
    await receiptShows('TXN-00032');

    const [lost, retried, next] = sentKeys();
    expect(lost).toMatch(/^[0-9a-f-]{36}$/);
    expect(retried).toBe(lost);
    expect(next).not.toBe(lost);
    expect(api().recordPayment.mock.calls[2]![0]).toEqual(api().recordPayment.mock.calls[0]![0]);
  });

  it.each([
    ['null', null],
    ['an empty object', {}],
    ['only an id', { id: 'TXN-00031' }],
    ['a time in seconds', { ...transaction({ id: 'TXN-00031' }), time: 1_767_000_000 }],
  ])('counts an answer of %s as a failed recording and presses again under the same key', async (_, unreadable) => {
    api()
      .recordPayment.mockResolvedValueOnce(unreadable as unknown as Transaction)
      .mockResolvedValueOnce(transaction({ id: 'TXN-00031' }));
    const { user } = await deskWithInvoice();
    await user.type(referenceField(), 'POS 77');
    await user.click(recordButton());
    expect(
      await screen.findByText(
        "The payment's receipt could not be read. Press Record Payment again to fetch it; the payment is not recorded twice.",
      ),
    ).toHaveClass('text-sm', 'text-slate-500');
    expect(shownReceipt()).toBeNull();
    expect(screen.getByText('Ama Mensah')).toBeInTheDocument();
    expect(amountField()).toHaveValue('150.00');
    expect(referenceField()).toHaveValue('POS 77');
    expect(api().listTransactions).toHaveBeenCalledTimes(1);

    await user.click(recordButton());
    await receiptShows('TXN-00031');
    const [first, second] = sentKeys();
    expect(second).toBe(first);
  });

  it.each([
    ['amount', async (user: Desk['user']) => user.type(amountField(), '5')],
    ['reference', async (user: Desk['user']) => user.type(referenceField(), 'x')],
    ['channel', async (user: Desk['user']) => user.click(channelButton('Card'))],
  ])('sends a new key when the %s changed after a failure', async (_member, change) => {
    api().recordPayment.mockRejectedValue(new Error('Service busy'));
    const { user } = await deskWithInvoice();
    await user.click(recordButton());
    await screen.findByText('Service busy');
    await change(user);
    await user.click(recordButton());
    await waitFor(() => expect(api().recordPayment).toHaveBeenCalledTimes(2));
    const [first, second] = sentKeys();
    expect(second).not.toBe(first);
  });
});
