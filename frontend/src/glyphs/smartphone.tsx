import { createGlyph } from './glyph';

/** A phone with its home dot: mobile money. */
export const Smartphone = createGlyph('smartphone', [
  ['rect', { x: 5, y: 2, width: 14, height: 20, rx: 2, ry: 2 }],
  ['path', { d: 'M12 18h.01' }],
]);
