import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { beginSession, endSession } from '@/auth/session-token';
import { collectionsApi } from './collections-api';

const fetchMock = vi.fn<typeof fetch>();

beforeEach(() => {
  vi.stubGlobal('fetch', fetchMock);
  // The list's answer is read as a list of payments; any other JSON answers the rest.
  fetchMock.mockImplementation(
    async (url, init) =>
      new Response(String(url).endsWith('/api/transactions') && init?.method === undefined ? '[]' : '{}', {
        status: 200,
      }),
  );
});

afterEach(() => {
  endSession();
  vi.unstubAllGlobals();
  fetchMock.mockReset();
});

const sent = () => {
  const [url, init] = fetchMock.mock.calls[0]!;
  return { url, method: init?.method ?? 'GET', headers: init?.headers, body: init?.body };
};

const PAYMENT = { invoiceId: 'INV-1', channel: 'cash', amount: 1, reference: '', agent: 'e.kpodo' } as const;

describe('collectionsApi', () => {
  it.each([
    ['getInvoice', () => collectionsApi.getInvoice('INV-2024-00847'), '/api/invoices/INV-2024-00847'],
    [
      'getInvoice with a slash and blanks',
      () => collectionsApi.getInvoice(' P/00847 '),
      '/api/invoices/%20P%2F00847%20',
    ],
    ['getInvoice with non-ASCII text', () => collectionsApi.getInvoice('Ɛ?#'), '/api/invoices/%C6%90%3F%23'],
    ['listTransactions', () => collectionsApi.listTransactions(), '/api/transactions'],
    ['getReceipt', () => collectionsApi.getReceipt("TX-1 (a)!*'~"), "/api/transactions/TX-1%20(a)!*'~"],
    ['summary', () => collectionsApi.summary(), '/api/summary'],
  ])('%s sends a GET with the JSON content type', async (_name, call, path) => {
    await call();
    expect(sent()).toEqual({
      url: `https://collections.test${path}`,
      method: 'GET',
      headers: { 'Content-Type': 'application/json' },
      body: undefined,
    });
  });

  it('records a payment as a POST under its key, the body listing its members in the fixed order', async () => {
    await collectionsApi.recordPayment(
      {
        agent: 'Edem Kpodo',
        reference: '',
        amount: Number('150.00'),
        channel: 'momo',
        invoiceId: 'INV-2024-00847',
      },
      '0b7a3e5c-9d10-4c61-8a4b-6f1c0f3e9d2f',
    );
    expect(sent()).toMatchObject({
      url: 'https://collections.test/api/transactions',
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'Idempotency-Key': '0b7a3e5c-9d10-4c61-8a4b-6f1c0f3e9d2f' },
    });
    expect(sent().body).toBe(
      '{"invoiceId":"INV-2024-00847","channel":"momo","amount":150,"reference":"","agent":"Edem Kpodo"}',
    );
  });

  it.each([
    ['getInvoice', () => collectionsApi.getInvoice('INV-1')],
    ['listTransactions', () => collectionsApi.listTransactions()],
    ['getReceipt', () => collectionsApi.getReceipt('TXN-1')],
    ['summary', () => collectionsApi.summary()],
    ['recordPayment', () => collectionsApi.recordPayment(PAYMENT, 'key-1')],
  ])('%s carries the sign-in’s bearer token beside its other headers', async (name, call) => {
    beginSession({ accessToken: 'eyJ.abc.def' }, vi.fn());
    await call();
    expect(sent().headers).toEqual({
      'Content-Type': 'application/json',
      Authorization: 'Bearer eyJ.abc.def',
      ...(name === 'recordPayment' ? { 'Idempotency-Key': 'key-1' } : {}),
    });
  });

  it.each([
    ['getInvoice', () => collectionsApi.getInvoice('INV-\uD800')],
    ['getReceipt', () => collectionsApi.getReceipt('\uDFFFTX')],
  ])('%s turns text that cannot be encoded into a rejection, sending nothing', async (_name, call) => {
    let pending: Promise<unknown> | undefined;
    expect(() => {
      pending = call();
    }).not.toThrow();
    await expect(pending).rejects.toBeInstanceOf(URIError);
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
