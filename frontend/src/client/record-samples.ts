// Sample records for tests: a whole, valid invoice and transaction, each with
// the members a test cares about laid over it.
import type { Invoice, Transaction } from './records';

export function invoice(overrides: Partial<Invoice> = {}): Invoice {
  return {
    id: 'INV-2024-00847',
    patientName: 'Ama Mensah',
    patientId: 'P-00847',
    service: 'Outpatient consultation',
    amount: 150,
    status: 'Unpaid',
    ...overrides,
  };
}

export function transaction(overrides: Partial<Transaction> = {}): Transaction {
  return {
    id: 'TXN-00001',
    invoiceId: 'INV-2024-00847',
    patientName: 'Ama Mensah',
    patientId: 'P-00847',
    service: 'Outpatient consultation',
    channel: 'cash',
    reference: '',
    amount: 150,
    agent: 'e.kpodo',
    time: '2026-03-02T09:05:07',
    ...overrides,
  };
}
