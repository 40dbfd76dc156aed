import type { Invoice } from '@/client/records';
import { formatMoney } from '@/formats/format';
import { Separator } from '@/kit';

/**
 * The invoice that a lookup found: patient, service, amount due, number and
 * status. A name or number too long for the box breaks inside it, even within
 * a word, and the amount due keeps its full width beside it.
 */
export function InvoiceBox({ invoice }: { invoice: Invoice }) {
  return (
    <div className="rounded-lg border bg-slate-50 p-4 wrap-anywhere">
      <div className="flex items-start justify-between gap-4">
        <div>
          <div className="text-base font-semibold text-slate-900">{invoice.patientName}</div>
          <div className="text-sm text-slate-500">
            {invoice.patientId} · {invoice.service}
          </div>
        </div>
        <div className="shrink-0 text-right">
          <div className="text-xs text-slate-500">Amount due</div>
          <div className="text-lg font-semibold text-slate-900">{formatMoney(invoice.amount)}</div>
        </div>
      </div>
      <Separator className="my-3" />
      <div className="text-xs text-slate-500">
        {invoice.id} · {invoice.status}
      </div>
    </div>
  );
}
