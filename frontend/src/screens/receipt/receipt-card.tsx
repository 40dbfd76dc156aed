import { memo } from 'react';
import type { Transaction } from '@/client/records';
import { Printer } from '@/glyphs';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/kit';
import { AnnouncedNote } from '../announced-note';
import { isBlank } from '../blank-text';
import { onEnter } from '../enter-key';
import { receiptText } from './receipt-text';

export interface ReceiptCardProps {
  currentReceipt: Transaction | null;
  reprintReference: string;
  onReprintReferenceChange: (text: string) => void;
  reprintMessage: string;
  onReprint: () => void;
}

/** The Receipt card: reprint by reference, and the receipt on screen (nothing is printed). */
export const ReceiptCard = memo(function ReceiptCard(props: ReceiptCardProps) {
  const { currentReceipt, reprintReference, reprintMessage } = props;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Receipt</CardTitle>
        <CardDescription>
          {currentReceipt !== null
            ? 'Patient copy — institution and bank copies queued to printer.'
            : 'The last receipt issued on this shift appears here.'}
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="space-y-2">
          <Label htmlFor="reprint">Reprint by reference</Label>
          <div className="flex gap-2">
            <Input
              id="reprint"
              placeholder="TXN-00001"
              value={reprintReference}
              onChange={(event) => props.onReprintReferenceChange(event.target.value)}
              onKeyDown={onEnter(props.onReprint)}
            />
            <Button variant="outline" disabled={isBlank(reprintReference)} onClick={props.onReprint}>
              <Printer className="size-4" />
              Reprint
            </Button>
          </div>
          <AnnouncedNote text={reprintMessage} className="wrap-anywhere" />
        </div>
        {currentReceipt !== null ? (
          <div className="receipt rounded-lg border bg-slate-50 p-4 text-slate-800">{receiptText(currentReceipt)}</div>
        ) : (
          <p className="text-sm text-slate-500">No payment recorded yet.</p>
        )}
      </CardContent>
    </Card>
  );
});
