// The JSON records exchanged with the Collections service. Answers may carry
// further members, which the desk ignores.
import type { Channel } from '@/formats/channels';

/** An invoice, as `getInvoice` answers it. `amount` is in Ghana cedis. */
export interface Invoice {
  id: string;
  patientName: string;
  patientId: string;
  service: string;
  amount: number;
  status: string;
}

/** One recorded payment: a receipt, and a row of the shift list. */
export interface Transaction {
  /** The transaction reference, unique within one list. */
  id: string;
  invoiceId: string;
  patientName: string;
  patientId: string;
  service: string;
  channel: Channel;
  /** The agent's own reference for the payment; may be empty or left out. */
  reference?: string;
  amount: number;
  agent: string;
  /** An ISO 8601 date-time, or milliseconds since the epoch. */
  time: string | number;
}

/** The body of `recordPayment`; the members are written in this order. */
export interface PaymentRequest {
  invoiceId: string;
  channel: Channel;
  amount: number;
  reference: string;
  agent: string;
}
