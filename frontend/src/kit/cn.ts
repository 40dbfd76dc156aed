import { clsx } from 'clsx';
import type { ClassValue } from 'clsx';
import { createTailwindMerge } from 'tailwind-merge';
import { mergeConfig } from './class-groups';

const mergeClasses = createTailwindMerge(() => mergeConfig);

/**
 * Joins class values (strings, numbers, arrays, objects of flags) and drops
 * every class that a later one overrides under the same variants, so a
 * caller's classes win over a component's own.
 */
export function cn(...inputs: ClassValue[]): string {
  return mergeClasses(clsx(inputs));
}
