import { memo, type Ref } from 'react';
import type { Channel } from '@/formats/channels';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/kit';
import { ChannelPicker } from './channel-picker';
import { isPayableAmount } from './payment-amount';

export interface PaymentCardProps {
  selectedChannel: Channel;
  onSelectChannel: (channel: Channel) => void;
  amountText: string;
  onAmountTextChange: (text: string) => void;
  referenceText: string;
  onReferenceTextChange: (text: string) => void;
  /** Whether a lookup has put an invoice on the desk. */
  hasInvoice: boolean;
  /** Whether a recording is under way; the button stays disabled until its answer arrives. */
  recording: boolean;
  onRecord: () => void;
  recordButtonRef?: Ref<HTMLButtonElement>;
}

/** The Record Payment card: channel, amount, reference and the record button. */
export const PaymentCard = memo(function PaymentCard(props: PaymentCardProps) {
  const { hasInvoice, amountText, referenceText, recording } = props;
  const canRecord = hasInvoice && isPayableAmount(amountText) && !recording;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Record Payment</CardTitle>
        <CardDescription>Select the collection channel and confirm the amount received.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-5">
        <ChannelPicker selectedChannel={props.selectedChannel} onSelectChannel={props.onSelectChannel} />
        <div className="grid gap-4 sm:grid-cols-2">
          <div className="space-y-2">
            <Label htmlFor="amount">Amount (GHS)</Label>
            <Input
              id="amount"
              inputMode="decimal"
              placeholder="0.00"
              value={amountText}
              disabled={!hasInvoice}
              onChange={(event) => props.onAmountTextChange(event.target.value)}
            />
          </div>
          <div className="space-y-2">
            <Label htmlFor="reference">Reference</Label>
            <Input
              id="reference"
              placeholder="MoMo ID / POS slip / cash note"
              value={referenceText}
              disabled={!hasInvoice}
              onChange={(event) => props.onReferenceTextChange(event.target.value)}
            />
          </div>
        </div>
        <Button ref={props.recordButtonRef} className="w-full" disabled={!canRecord} onClick={props.onRecord}>
          Record Payment
        </Button>
      </CardContent>
    </Card>
  );
});
