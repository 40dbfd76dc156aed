import { apiRequest, defaultHeaders } from './api-request';
import { readTransactionList, sendListRequest } from './read-transaction-list';
import type { Invoice, PaymentRequest, Transaction } from './records';

/**
 * The five operations of the Collections service. Arguments are sent as
 * given, never trimmed. Every operation returns a promise, even when its
 * argument cannot be encoded (a lone UTF-16 surrogate): that failure arrives
 * as a rejection like any other.
 */
export const collectionsApi = {
  /** An invoice by its number or by a patient ID; the service tells which. */
  getInvoice: async (query: string) => apiRequest<Invoice>(`/api/invoices/${encodeURIComponent(query)}`),
  /**
   * Every transaction the service lists, checked: each a payment under a
   * reference of its own. A shift's list runs to megabytes, so it is fetched
   * and read away from the page's thread, and a payment unchanged since the
   * list before keeps its object.
   */
  listTransactions: () => apiRequest<Transaction[]>('/api/transactions', {}, readTransactionList, sendListRequest),
  /** A recorded payment again, by its transaction reference. */
  getReceipt: async (reference: string) =>
    apiRequest<Transaction>(`/api/transactions/${encodeURIComponent(reference)}`),
  summary: () => apiRequest<unknown>('/api/summary'),
  /**
   * Records a payment under `idempotencyKey`, the caller's name for this one
   * intended payment: sent again under the same key, the payment is not
   * recorded twice, and the service answers with the one it recorded.
   */
  recordPayment: (payment: PaymentRequest, idempotencyKey: string) =>
    apiRequest<Transaction>('/api/transactions', {
      method: 'POST',
      // Headers given here replace the default set, so it is named again.
      headers: { ...defaultHeaders(), 'Idempotency-Key': idempotencyKey },
      // Written member by member so the wire order stays fixed whatever
      // order the caller built the object in.
      body: JSON.stringify({
        invoiceId: payment.invoiceId,
        channel: payment.channel,
        amount: payment.amount,
        reference: payment.reference,
        agent: payment.agent,
      }),
    }),
};
