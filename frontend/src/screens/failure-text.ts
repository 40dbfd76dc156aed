/**
 * The note a card shows for a failed call: the error's own message word for
 * word, or the card's fallback when what was thrown is not an error object.
 */
export function failureText(failure: unknown, fallback: string): string {
  return failure instanceof Error ? failure.message : fallback;
}
