// The desk's notes as a screen reader meets them: each note's live region is
// on the page, empty, before the note arrives, and the same region then holds
// it, with no second live element inside to announce it twice.
import { screen, waitFor, within } from '@testing-library/react';
import type userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import {
  fakeCollectionsEachTest,
  invoice,
  lookupField,
  openDesk,
  recordButton,
  transaction,
} from './test-support/desk-harness';
import { DESK_TEST_MS } from '@/test-limits';

vi.mock('@/auth/credential-check', () => ({
  verifyCredentials: () => Promise.resolve({ kind: 'accepted', grant: { accessToken: 'test-token' } }),
}));

const api = fakeCollectionsEachTest();

type User = ReturnType<typeof userEvent.setup>;

/** The one live region of the card titled `title`. */
function noteRegion(title: string): HTMLElement {
  const card = screen.getByText(title, { selector: '[data-slot="card-title"]' }).closest('[data-slot="card"]');
  return within(card as HTMLElement).getByRole('status');
}

async function lookUp(user: User, query: string) {
  await user.clear(lookupField());
  await user.type(lookupField(), `${query}{Enter}`);
}

async function reprint(user: User, reference: string) {
  await user.type(screen.getByLabelText('Reprint by reference'), `${reference}{Enter}`);
}

describe('the notes a screen reader announces', { timeout: DESK_TEST_MS }, () => {
  it.each<[string, string, string, (user: User) => Promise<void>, (user: User) => Promise<void>]>([
    [
      'the lookup note',
      'Invoice Lookup',
      'No invoice matches P-404',
      async (user) => {
        api().getInvoice.mockRejectedValueOnce(new Error('No invoice matches P-404'));
        await lookUp(user, 'P-404');
      },
      async (user) => {
        api().getInvoice.mockResolvedValueOnce(invoice());
        await lookUp(user, 'P-00847');
      },
    ],
    [
      "the payment's failure note",
      'Invoice Lookup',
      'Amount exceeds the balance due',
      async (user) => {
        api().getInvoice.mockResolvedValueOnce(invoice());
        await lookUp(user, 'P-00847');
        await screen.findByText('Ama Mensah');
        api().recordPayment.mockRejectedValueOnce(new Error('Amount exceeds the balance due'));
        await user.click(recordButton());
      },
      async (user) => {
        api().recordPayment.mockResolvedValueOnce(transaction({ id: 'TXN-00009' }));
        await user.click(recordButton());
      },
    ],
    [
      'the reprint note',
      'Receipt',
      'No transaction with reference TXN-404',
      async (user) => {
        api().getReceipt.mockRejectedValueOnce(new Error('No transaction with reference TXN-404'));
        await reprint(user, 'TXN-404');
      },
      async (user) => {
        api().getReceipt.mockResolvedValueOnce(transaction());
        await user.clear(screen.getByLabelText('Reprint by reference'));
        await reprint(user, 'TXN-00001');
      },
    ],
  ])('keeps %s in one region that is there before and after it', async (_note, card, text, show, clear) => {
    const { user } = await openDesk();
    const region = noteRegion(card);
    expect(region).toBeEmptyDOMElement();

    await show(user);
    await waitFor(() => expect(region).toHaveTextContent(text));
    expect(noteRegion(card)).toBe(region);
    expect(region.querySelectorAll('[role], [aria-live]')).toHaveLength(0);
    expect(screen.getByText(text)).toHaveClass('text-sm', 'text-slate-500');

    await clear(user);
    await waitFor(() => expect(region).toBeEmptyDOMElement());
    expect(noteRegion(card)).toBe(region);
  });
});
