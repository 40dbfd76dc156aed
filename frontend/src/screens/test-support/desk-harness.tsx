import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, expect, vi } from 'vitest';
import { collectionsApi } from '@/client/collections-api';
import { AgentDesk } from '../agent-desk';

/** A promise whose outcome the test decides, to hold an answer back. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export { invoice, transaction } from '@/client/record-samples';

const unexpected = (operation: string) => () => Promise.reject(new Error(`${operation} was not expected`));

/**
 * Replaces the five service operations with spies. The list answers empty by
 * default; every other operation fails until the test says what it answers.
 */
export function fakeCollections() {
  // Spies of the previous test would keep counting calls otherwise.
  vi.restoreAllMocks();
  return {
    getInvoice: vi.spyOn(collectionsApi, 'getInvoice').mockImplementation(unexpected('getInvoice')),
    listTransactions: vi.spyOn(collectionsApi, 'listTransactions').mockResolvedValue([]),
    getReceipt: vi.spyOn(collectionsApi, 'getReceipt').mockImplementation(unexpected('getReceipt')),
    summary: vi.spyOn(collectionsApi, 'summary').mockImplementation(unexpected('summary')),
    recordPayment: vi.spyOn(collectionsApi, 'recordPayment').mockImplementation(unexpected('recordPayment')),
  };
}

export type FakeCollections = ReturnType<typeof fakeCollections>;

/** Fakes the service afresh before each test of the calling file; the spies are read through the getter. */
export function fakeCollectionsEachTest(): () => FakeCollections {
  let api: FakeCollections | undefined;
  beforeEach(() => {
    api = fakeCollections();
  });
  return () => api!;
}

/** Fills in the sign-in form and presses the button; the credential check is the test's own. */
export async function signIn(user: ReturnType<typeof userEvent.setup>, userName: string, password = 'secret') {
  if (userName !== '') await user.type(screen.getByLabelText('Username'), userName);
  await user.type(screen.getByLabelText('Password'), password);
  await user.click(screen.getByRole('button', { name: /Sign in as/ }));
}

/** Renders the desk and signs in; resolves once the desk's header is shown. */
export async function openDesk(userName = 'e.kpodo') {
  const user = userEvent.setup({ delay: null });
  const view = render(<AgentDesk />);
  await signIn(user, userName);
  await screen.findByRole('heading', { level: 1, name: 'Orvu Community Bank' });
  return { user, view };
}

/** The receipt block's whole text, blanks kept (text queries would collapse them); null while the panel is empty. */
export function shownReceipt(): string | null {
  return document.querySelector('.receipt')?.textContent ?? null;
}

/** Waits until the receipt panel shows the transaction `id`. */
export async function receiptShows(id: string) {
  await waitFor(() => expect(shownReceipt()).toContain(`Receipt   : ${id}`));
}

export const lookupField = () => screen.getByPlaceholderText('INV-2024-00847 or P-00847');
export const recordButton = () => screen.getByRole('button', { name: 'Record Payment' });
