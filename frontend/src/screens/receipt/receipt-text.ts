import type { Transaction } from '@/client/records';
import { channelLabel } from '@/formats/channels';
import { formatMoney, formatTime } from '@/formats/format';

const DOUBLE_RULE = '='.repeat(30);
const SINGLE_RULE = '-'.repeat(30);

// Labels are padded to ten characters so every value starts in column 13 and
// the colons line up in the monospaced receipt face.
function field(label: string, value: string): string {
  return `${label.padEnd(10)}: ${value}`;
}

/** The patient copy of a transaction: 17 lines joined by line feeds. */
export function receiptText(receipt: Transaction): string {
  return [
    '   ORVU COMMUNITY BANK',
    ' Hospital Collection Point',
    DOUBLE_RULE,
    field('Receipt', receipt.id),
    field('Invoice', receipt.invoiceId),
    field('Patient', receipt.patientName),
    field('Patient ID', receipt.patientId),
    field('Service', receipt.service),
    SINGLE_RULE,
    field('Channel', channelLabel(receipt.channel)),
    field('Reference', receipt.reference || '—'),
    field('Amount', formatMoney(receipt.amount)),
    SINGLE_RULE,
    field('Agent', receipt.agent),
    field('Time', formatTime(receipt.time)),
    DOUBLE_RULE,
    '      PATIENT COPY',
  ].join('\n');
}
