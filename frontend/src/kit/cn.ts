import { clsx } from 'clsx';
import type { ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

/**
 * Joins class values (strings, numbers, arrays, objects of flags) and drops
 * every class that a later one overrides, so a caller's classes win over a
 * component's own. tailwind-merge already knows every utility the desk uses,
 * the token colours and the `font-heading` family included.
 */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
