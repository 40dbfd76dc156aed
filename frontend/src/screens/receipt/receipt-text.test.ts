import { describe, expect, it } from 'vitest';
import { transaction } from '../test-support/desk-harness';
import { receiptText } from './receipt-text';

describe('receiptText', () => {
  it('lays out the patient copy in 17 lines with the values in column 13', () => {
    const text = receiptText(
      transaction({
        id: 'TXN-00042',
        invoiceId: 'INV-2024-00847',
        patientName: 'Ama Mensah',
        patientId: 'P-00847',
        service: 'Outpatient consultation',
        channel: 'card',
        reference: 'POS-1182',
        amount: 1234.5,
        agent: 'Edem Kpodo',
        time: '2026-03-02T09:05:07',
      }),
    );
    expect(text.split('\n')).toEqual([
      '   ORVU COMMUNITY BANK',
      ' Hospital Collection Point',
      '==============================',
      'Receipt   : TXN-00042',
      'Invoice   : INV-2024-00847',
      'Patient   : Ama Mensah',
      'Patient ID: P-00847',
      'Service   : Outpatient consultation',
      '------------------------------',
      'Channel   : Card',
      'Reference : POS-1182',
      'Amount    : GHS 1,234.50',
      '------------------------------',
      'Agent     : Edem Kpodo',
      'Time      : 09:05:07',
      '==============================',
      '      PATIENT COPY',
    ]);
    expect(text.endsWith('\n')).toBe(false);
  });

  it.each([
    ['an empty reference', { reference: '' }, 'Reference : —'],
    ['an absent reference', { reference: undefined }, 'Reference : —'],
    ['blanks kept in a reference', { reference: '  MM 55  ' }, 'Reference :   MM 55  '],
    ['mobile money by its label', { channel: 'momo' as const }, 'Channel   : Mobile Money'],
    ['cash by its label', { channel: 'cash' as const }, 'Channel   : Cash'],
    ['a whole amount with decimals', { amount: 250 }, 'Amount    : GHS 250.00'],
  ])('prints %s', (_, overrides, line) => {
    expect(receiptText(transaction(overrides)).split('\n')).toContain(line);
  });
});
