import type { PaymentRequest } from '@/client/records';

/** One payment the agent means to record, and the idempotency key it is sent under. */
export interface PaymentAttempt {
  request: PaymentRequest;
  key: string;
}

/** Whether two requests are for the same payment: every member equal. */
export function samePayment(a: PaymentRequest, b: PaymentRequest): boolean {
  return (
    a.invoiceId === b.invoiceId &&
    a.channel === b.channel &&
    a.amount === b.amount &&
    a.reference === b.reference &&
    a.agent === b.agent
  );
}

/**
 * The attempt to send for `request`. When the last attempt got no success and
 * is for the same payment, it goes again under its key: if the service did
 * record it and only the answer was lost, the service hands that payment back
 * instead of recording a second one. Any other request is a new payment under
 * a fresh random key.
 */
export function paymentAttempt(
  request: PaymentRequest,
  unanswered: PaymentAttempt | null,
  newKey: () => string = () => crypto.randomUUID(),
): PaymentAttempt {
  return unanswered !== null && samePayment(unanswered.request, request) ? unanswered : { request, key: newKey() };
}
