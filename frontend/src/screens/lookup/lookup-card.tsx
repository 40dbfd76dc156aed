import { memo, type Ref } from 'react';
import type { Invoice } from '@/client/records';
import { Search } from '@/glyphs';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input } from '@/kit';
import { AnnouncedNote } from '../announced-note';
import { isBlank } from '../blank-text';
import { onEnter } from '../enter-key';
import { InvoiceBox } from './invoice-box';

export interface LookupCardProps {
  lookupQuery: string;
  onLookupQueryChange: (text: string) => void;
  lookupMessage: string;
  foundInvoice: Invoice | null;
  onLookup: () => void;
  lookupFieldRef?: Ref<HTMLInputElement>;
}

/** The Invoice Lookup card: the search row, its note line and the invoice found. */
export const LookupCard = memo(function LookupCard({
  lookupQuery,
  onLookupQueryChange,
  lookupMessage,
  foundInvoice,
  onLookup,
  lookupFieldRef,
}: LookupCardProps) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Invoice Lookup</CardTitle>
        <CardDescription>Search the centre's invoices by invoice number or patient ID.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        {/* The search row and the note's region under it, which takes no room while it is empty. */}
        <div>
          <div className="flex gap-2">
            {/* The desk opens with the focus here, on the agent's first step. */}
            <Input
              ref={lookupFieldRef}
              aria-label="Invoice number or patient ID"
              autoFocus
              placeholder="INV-2024-00847 or P-00847"
              value={lookupQuery}
              onChange={(event) => onLookupQueryChange(event.target.value)}
              onKeyDown={onEnter(onLookup)}
            />
            <Button onClick={onLookup} disabled={isBlank(lookupQuery)}>
              <Search className="size-4" />
              Search
            </Button>
          </div>
          <AnnouncedNote text={lookupMessage} className="wrap-anywhere" regionClassName="not-empty:mt-4" />
        </div>
        {foundInvoice !== null && <InvoiceBox invoice={foundInvoice} />}
      </CardContent>
    </Card>
  );
});
