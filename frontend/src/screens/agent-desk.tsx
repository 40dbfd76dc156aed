import { useEffect, useRef, useState } from 'react';
import { IDLE_LOCK_MINUTES } from '@/auth/auth-settings';
import { beginSession, endSession } from '@/auth/session-token';
import type { TokenGrant } from '@/auth/token-grant';
import { SignInEndedError } from '@/client/api-request';
import { collectionsApi } from '@/client/collections-api';
import { isInvoice, isTransaction } from '@/client/record-checks';
import type { Invoice, PaymentRequest, Transaction } from '@/client/records';
import type { Channel } from '@/formats/channels';
import { plainAmount } from '@/formats/format';
import { isBlank } from './blank-text';
import { DeskHeader } from './desk-header';
import { failureText } from './failure-text';
import { LookupCard } from './lookup/lookup-card';
import { PaymentCard } from './payment/payment-card';
import { paymentAmount } from './payment/payment-amount';
import { type PaymentAttempt, paymentAttempt } from './payment/payment-attempt';
import { ReceiptCard } from './receipt/receipt-card';
import { ShiftCard } from './shift/shift-card';
import { SIGN_IN_NOTES, idleNote } from './sign-in/sign-in-notes';
import { SignInScreen } from './sign-in/sign-in-screen';
import { TurnCounter } from './turn-counter';
import { useFocusAfterRecording } from './use-focus-after-recording';
import { useIdleLock } from './use-idle-lock';
import { useStableHandler } from './use-stable-handler';

const SUBTITLE = 'Agent Desktop — Collection Point';
const ROLE = 'Collection Agent';
const FALLBACK_NAME = 'Edem Kpodo';
// A success whose body is no transaction most likely did record the payment.
// Pressing again sends it under the same idempotency key, so the service hands
// back the payment it recorded rather than recording a second one.
const PAYMENT_UNREADABLE =
  "The payment's receipt could not be read. Press Record Payment again to fetch it; the payment is not recorded twice.";
const RECEIPT_UNREADABLE = 'The receipt the service sent could not be read.';

/**
 * The document's root view and the owner of all front-end state: the sign-in
 * gate, then the desk with its header and four cards.
 */
export function AgentDesk() {
  const [agentName, setAgentName] = useState<string | null>(null);
  const [lookupQuery, setLookupQuery] = useState('');
  const [foundInvoice, setFoundInvoice] = useState<Invoice | null>(null);
  const [lookupMessage, setLookupMessage] = useState('');
  const [selectedChannel, setSelectedChannel] = useState<Channel>('cash');
  const [amountText, setAmountText] = useState('');
  const [referenceText, setReferenceText] = useState('');
  const [currentReceipt, setCurrentReceipt] = useState<Transaction | null>(null);
  const [reprintReference, setReprintReference] = useState('');
  const [reprintMessage, setReprintMessage] = useState('');
  const [shiftTransactions, setShiftTransactions] = useState<Transaction[]>([]);
  const [connected, setConnected] = useState(true);
  const [recording, setRecording] = useState(false);
  // Why the sign-in screen is back, when the sign-in ended without "Sign out".
  const [signInNotice, setSignInNotice] = useState('');

  // The agent signed in at this moment. A refresh reads it when it starts,
  // which for the one that ends a recording is after the answer arrived,
  // rather than from the render in which the button was pressed.
  const signedInAs = useRef<string | null>(null);
  // Counts sign-ins and sign-outs. A recording belongs to the sign-in in which
  // its button was pressed: the hold ends at sign out, and an answer that
  // arrives after it is not applied to whoever is at the desk by then.
  const deskSession = useRef(0);
  // Set synchronously on the press, so a second press in the same tick, before
  // the disabled button has been drawn, still records nothing.
  const recordingNow = useRef(false);
  // The last payment sent without a success. Pressing again for the same
  // payment sends it under the same idempotency key, so one whose answer was
  // lost on the way is not recorded a second time.
  const unansweredPayment = useRef<PaymentAttempt | null>(null);
  const [turns] = useState(() => ({ lookup: new TurnCounter(), refresh: new TurnCounter() }));
  const focusTargets = useFocusAfterRecording(recording, foundInvoice !== null);

  function signIn(name: string, grant: TokenGrant) {
    deskSession.current += 1;
    beginSession(grant, () => endSignIn(SIGN_IN_NOTES.ended));
    signedInAs.current = name;
    setSignInNotice('');
    setAgentName(name);
    void refreshShiftTransactions();
  }

  // Only the agent name changes, and the token is forgotten: everything else
  // stays on the desk for whoever signs in next.
  function signOut() {
    endSession();
    deskSession.current += 1;
    signedInAs.current = null;
    recordingNow.current = false;
    setRecording(false);
    setAgentName(null);
  }

  // The token's renewal failed, the service refused it, or the desk was left
  // alone too long: as "Sign out", with a note saying why.
  function endSignIn(notice: string) {
    signOut();
    setSignInNotice(notice);
  }

  // A desk left alone signs out, as "Sign out" does, once what the agent
  // waits for has come back.
  const idleLock = useIdleLock(agentName !== null, IDLE_LOCK_MINUTES, () => endSignIn(idleNote(IDLE_LOCK_MINUTES)));

  // A token outlives no desk: a renewal planned for it is cancelled with it.
  useEffect(() => endSession, []);

  async function refreshShiftTransactions() {
    const name = signedInAs.current;
    if (name === null) return;
    const turn = turns.refresh.begin();
    let answer: unknown;
    try {
      answer = await collectionsApi.listTransactions();
    } catch (failure) {
      if (failure instanceof SignInEndedError) return;
      answer = undefined;
    }
    if (!turns.refresh.isLatest(turn)) return;
    // The client has checked every payment of the list it hands on.
    if (!Array.isArray(answer)) {
      setConnected(false);
      return;
    }
    setShiftTransactions((answer as Transaction[]).filter((transaction) => transaction.agent === name));
    setConnected(true);
  }

  async function lookupInvoice() {
    const turn = turns.lookup.begin();
    setCurrentReceipt(null);
    const query = lookupQuery;
    if (isBlank(query)) {
      setFoundInvoice(null);
      setAmountText('');
      setLookupMessage('Enter an invoice number or patient ID.');
      return;
    }
    let invoice: Invoice;
    try {
      const answer: unknown = await collectionsApi.getInvoice(query);
      if (!isInvoice(answer)) throw new Error(`No invoice found for ${query.trim()}`);
      invoice = answer;
    } catch (failure) {
      if (!turns.lookup.isLatest(turn) || failure instanceof SignInEndedError) return;
      setFoundInvoice(null);
      setAmountText('');
      setLookupMessage(failureText(failure, 'Lookup failed'));
      return;
    }
    if (!turns.lookup.isLatest(turn)) return;
    setFoundInvoice(invoice);
    setAmountText(plainAmount(invoice.amount));
    setReferenceText('');
    setLookupMessage('');
    setConnected(true);
  }

  async function submitPayment() {
    if (foundInvoice === null || agentName === null || recordingNow.current) return;
    const request: PaymentRequest = {
      invoiceId: foundInvoice.id,
      channel: selectedChannel,
      amount: paymentAmount(amountText),
      reference: referenceText,
      agent: agentName,
    };
    const attempt = paymentAttempt(request, unansweredPayment.current);
    unansweredPayment.current = attempt;
    const session = deskSession.current;
    recordingNow.current = true;
    setRecording(true);
    let receipt: Transaction | null = null;
    let message = '';
    try {
      const answer: unknown = await collectionsApi.recordPayment(attempt.request, attempt.key);
      if (isTransaction(answer)) receipt = answer;
      else message = PAYMENT_UNREADABLE;
    } catch (failure) {
      message = failureText(failure, 'Could not record payment');
    }
    if (session !== deskSession.current) return;
    recordingNow.current = false;
    setRecording(false);
    // A failure keeps the attempt, and with it the key for the next press.
    if (receipt === null) {
      setLookupMessage(message);
      return;
    }
    unansweredPayment.current = null;
    setCurrentReceipt(receipt);
    setFoundInvoice(null);
    setLookupQuery('');
    setAmountText('');
    setReferenceText('');
    setLookupMessage('');
    await refreshShiftTransactions();
  }

  async function reprintReceipt() {
    const reference = reprintReference;
    if (isBlank(reference)) return;
    let receipt: Transaction;
    try {
      const answer: unknown = await collectionsApi.getReceipt(reference);
      if (!isTransaction(answer)) throw new Error(RECEIPT_UNREADABLE);
      receipt = answer;
    } catch (failure) {
      if (failure instanceof SignInEndedError) return;
      setReprintMessage(failureText(failure, 'Receipt lookup failed'));
      return;
    }
    setCurrentReceipt(receipt);
    setReprintMessage('');
    setReprintReference('');
  }

  // Memoised cards are redrawn only when what they show changes, not on every
  // answer or keystroke elsewhere on the desk.
  const onSignOut = useStableHandler(signOut);
  const onLookup = useStableHandler(() => void idleLock.whileWaiting(lookupInvoice));
  const onRecord = useStableHandler(() => void idleLock.whileWaiting(submitPayment));
  const onReprint = useStableHandler(() => void idleLock.whileWaiting(reprintReceipt));

  if (agentName === null) {
    return (
      <SignInScreen
        subtitle={SUBTITLE}
        role={ROLE}
        fallbackName={FALLBACK_NAME}
        onSignIn={signIn}
        notice={signInNotice}
      />
    );
  }

  return (
    <div className="min-h-screen bg-slate-50">
      <DeskHeader agentName={agentName} role={ROLE} subtitle={SUBTITLE} connected={connected} onSignOut={onSignOut} />
      <main className="space-y-6 p-6">
        <div className="grid gap-6 lg:grid-cols-5">
          <div className="space-y-6 lg:col-span-3">
            <LookupCard
              lookupQuery={lookupQuery}
              onLookupQueryChange={setLookupQuery}
              lookupMessage={lookupMessage}
              foundInvoice={foundInvoice}
              onLookup={onLookup}
              lookupFieldRef={focusTargets.lookupField}
            />
            <PaymentCard
              selectedChannel={selectedChannel}
              onSelectChannel={setSelectedChannel}
              amountText={amountText}
              onAmountTextChange={setAmountText}
              referenceText={referenceText}
              onReferenceTextChange={setReferenceText}
              hasInvoice={foundInvoice !== null}
              recording={recording}
              onRecord={onRecord}
              recordButtonRef={focusTargets.recordButton}
            />
          </div>
          <div className="lg:col-span-2">
            <ReceiptCard
              currentReceipt={currentReceipt}
              reprintReference={reprintReference}
              onReprintReferenceChange={setReprintReference}
              reprintMessage={reprintMessage}
              onReprint={onReprint}
            />
          </div>
        </div>
        <ShiftCard shiftTransactions={shiftTransactions} agentName={agentName} />
      </main>
    </div>
  );
}
