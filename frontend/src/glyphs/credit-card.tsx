import { createGlyph } from './glyph';

/** A card with its magnetic stripe: card payments. */
export const CreditCard = createGlyph('credit-card', [
  ['rect', { x: 2, y: 5, width: 20, height: 14, rx: 2 }],
  ['line', { x1: 2, y1: 10, x2: 22, y2: 10 }],
]);
