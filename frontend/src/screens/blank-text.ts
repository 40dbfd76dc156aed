/** A field text counts as blank when it is empty or made of white space only. */
export function isBlank(text: string): boolean {
  return text.trim() === '';
}
