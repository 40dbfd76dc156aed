/**
 * The amount field's text as a number, by the script's standard conversion:
 * blanks around it are ignored, a blank text is 0, and anything that is not a
 * plain numeral (a thousands comma, a currency sign) is NaN.
 */
export function paymentAmount(amountText: string): number {
  return Number(amountText);
}

/**
 * Whether the amount text allows a payment to be recorded: a finite number
 * above zero. "Infinity" and "1e400" convert to a number above zero, but JSON
 * has no infinity and would send the amount as null.
 */
export function isPayableAmount(amountText: string): boolean {
  const amount = paymentAmount(amountText);
  return Number.isFinite(amount) && amount > 0;
}
