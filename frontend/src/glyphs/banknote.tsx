import { createGlyph } from './glyph';

/** A bank note with a central disc and two dots: cash. */
export const Banknote = createGlyph('banknote', [
  ['rect', { x: 2, y: 6, width: 20, height: 12, rx: 2 }],
  ['circle', { cx: 12, cy: 12, r: 2 }],
  // Near-zero segments with round caps draw dots as wide as the stroke.
  ['path', { d: 'M6 12h.01M18 12h.01' }],
]);
