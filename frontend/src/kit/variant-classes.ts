// Helpers for the kit's class tables: look a variant up, join the parts.

/** Looks a value up in a table of own entries only, so "toString" and the like add nothing. */
export function pick(table: Readonly<Record<string, string>>, key: string): string {
  return Object.hasOwn(table, key) ? (table[key] ?? '') : '';
}

/** Joins non-empty parts with single spaces. */
export function joinParts(...parts: (string | undefined)[]): string {
  return parts.filter((part) => part !== undefined && part !== '').join(' ');
}
