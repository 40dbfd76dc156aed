import { useEffect, useRef } from 'react';

/**
 * Where the keyboard focus goes when a recording's answer arrives. Record
 * Payment is disabled from the press until the answer, which takes the focus
 * from it. The answer hands the focus to the agent's next step: the lookup
 * field for the next patient after a success, or the button again, to press
 * once more, after a failure (the invoice is still on the desk then). Focus
 * that the agent has moved elsewhere meanwhile stays where it is.
 */
export function useFocusAfterRecording(recording: boolean, invoiceOnDesk: boolean) {
  const lookupField = useRef<HTMLInputElement>(null);
  const recordButton = useRef<HTMLButtonElement>(null);
  const answerDue = useRef(false);

  useEffect(() => {
    if (recording) {
      answerDue.current = true;
      return;
    }
    if (!answerDue.current) return;
    answerDue.current = false;
    // Some engines leave the focus on a button that has been disabled.
    const focused = document.activeElement;
    if (focused !== null && focused !== document.body && focused !== recordButton.current) return;
    (invoiceOnDesk ? recordButton : lookupField).current?.focus();
  }, [recording, invoiceOnDesk]);

  return { lookupField, recordButton };
}
