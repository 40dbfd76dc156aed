import { createGlyph } from './glyph';

/** A magnifying glass: find an invoice. */
export const Search = createGlyph('search', [
  ['path', { d: 'm21 21-4.34-4.34' }],
  ['circle', { cx: 11, cy: 11, r: 8 }],
]);
