// The conflict table behind `cn`: which property each utility of the desk's
// vocabulary sets, and which groups cover others. It names only what the
// theme defines (its colours, type sizes, radii), so the resolver stays a few
// kilobytes instead of carrying every utility Tailwind knows.
import { validators } from 'tailwind-merge';
import type { Config } from 'tailwind-merge';

const { isArbitraryLength, isArbitraryValue, isArbitraryVariable, isFraction, isNumber, isTshirtSize } = validators;

/** The theme's colour names: the tokens, the fixed palette and transparent. */
const COLORS = [
  'background',
  'foreground',
  'card',
  'card-foreground',
  'popover',
  'popover-foreground',
  'primary',
  'primary-foreground',
  'secondary',
  'secondary-foreground',
  'muted',
  'muted-foreground',
  'accent',
  'accent-foreground',
  'destructive',
  'border',
  'input',
  'ring',
  'slate-50',
  'slate-500',
  'slate-800',
  'slate-900',
  'emerald-50',
  'emerald-200',
  'emerald-700',
  'amber-50',
  'amber-200',
  'amber-700',
  'white',
  'black',
  'transparent',
  'current',
  'inherit',
  isArbitraryVariable,
];
const SPACING = ['px', isNumber, isArbitraryVariable, isArbitraryValue];
const SIZES = [...SPACING, 'auto', 'full', 'fit', 'min', 'max', 'screen', isFraction];
const RADII = ['', 'none', 'full', isTshirtSize, isArbitraryVariable, isArbitraryValue];
const WIDTHS = ['', isNumber, isArbitraryLength];

/** One group per side: `px`, `pt`… (no joiner) or `rounded-t`, `border-b`… (joined with "-"). */
function sides(prefix: string, joiner: '' | '-', suffixes: readonly string[], values: unknown[]) {
  return Object.fromEntries(
    suffixes.map((side) => [`${prefix}${joiner}${side}`, [{ [`${prefix}${joiner}${side}`]: values }]]),
  );
}

const PADDING_SIDES = ['x', 'y', 't', 'r', 'b', 'l'] as const;
const CORNERS = ['t', 'r', 'b', 'l', 'tl', 'tr', 'br', 'bl'] as const;
const EDGES = ['x', 'y', 't', 'r', 'b', 'l'] as const;

type Groups = Config<string, string>['classGroups'];

const classGroups: Groups = {
  display: ['block', 'inline-block', 'inline', 'flex', 'inline-flex', 'grid', 'inline-grid', 'contents', 'hidden'],
  position: ['static', 'relative', 'absolute', 'fixed', 'sticky'],
  overflow: [{ overflow: ['auto', 'hidden', 'clip', 'visible', 'scroll'] }],
  'overflow-x': [{ 'overflow-x': ['auto', 'hidden', 'clip', 'visible', 'scroll'] }],
  'overflow-y': [{ 'overflow-y': ['auto', 'hidden', 'clip', 'visible', 'scroll'] }],
  p: [{ p: SPACING }],
  ...sides('p', '', PADDING_SIDES, SPACING),
  m: [{ m: ['auto', ...SPACING] }],
  ...sides('m', '', PADDING_SIDES, ['auto', ...SPACING]),
  gap: [{ gap: SPACING }],
  'gap-x': [{ 'gap-x': SPACING }],
  'gap-y': [{ 'gap-y': SPACING }],
  'space-x': [{ 'space-x': SPACING }],
  'space-y': [{ 'space-y': SPACING }],
  size: [{ size: SIZES }],
  w: [{ w: SIZES }],
  h: [{ h: SIZES }],
  'min-w': [{ 'min-w': SIZES }],
  'max-w': [{ 'max-w': [...SIZES, 'none', isTshirtSize] }],
  'min-h': [{ 'min-h': SIZES }],
  'max-h': [{ 'max-h': [...SIZES, 'none'] }],
  'flex-direction': [{ flex: ['row', 'row-reverse', 'col', 'col-reverse'] }],
  'align-items': [{ items: ['start', 'end', 'center', 'baseline', 'stretch'] }],
  'justify-content': [{ justify: ['normal', 'start', 'end', 'center', 'between', 'around', 'evenly', 'stretch'] }],
  'align-self': [{ self: ['auto', 'start', 'end', 'center', 'stretch', 'baseline'] }],
  shrink: [{ shrink: ['', isNumber] }],
  grow: [{ grow: ['', isNumber] }],
  'grid-cols': [{ 'grid-cols': [isNumber, 'none', 'subgrid', isArbitraryVariable, isArbitraryValue] }],
  'grid-rows': [{ 'grid-rows': [isNumber, 'none', 'subgrid', isArbitraryVariable, isArbitraryValue] }],
  'col-start-end': [{ col: ['auto', { span: ['full', isNumber, isArbitraryValue] }] }],
  'auto-rows': [{ 'auto-rows': ['auto', 'min', 'max', 'fr', isArbitraryVariable, isArbitraryValue] }],
  // Font sizes come before text colours and alignments: all three share the prefix `text-`.
  'font-size': [{ text: ['base', isTshirtSize, isArbitraryLength] }],
  'text-alignment': [{ text: ['left', 'center', 'right', 'justify', 'start', 'end'] }],
  'text-color': [{ text: COLORS }],
  leading: [{ leading: ['none', 'tight', 'snug', 'normal', 'relaxed', 'loose', isNumber, isArbitraryValue] }],
  'font-weight': [{ font: ['thin', 'light', 'normal', 'medium', 'semibold', 'bold', 'black'] }],
  'font-family': [{ font: ['sans', 'mono', 'heading'] }],
  'vertical-align': [{ align: ['baseline', 'top', 'middle', 'bottom', 'text-top', 'text-bottom'] }],
  whitespace: [{ whitespace: ['normal', 'nowrap', 'pre', 'pre-line', 'pre-wrap', 'break-spaces'] }],
  caption: [{ caption: ['top', 'bottom'] }],
  'text-decoration': ['underline', 'overline', 'line-through', 'no-underline'],
  'underline-offset': [{ 'underline-offset': ['auto', isNumber, isArbitraryValue] }],
  'bg-clip': [{ 'bg-clip': ['border', 'padding', 'content', 'text'] }],
  'bg-color': [{ bg: [...COLORS, isArbitraryValue] }],
  'border-w': [{ border: WIDTHS }],
  'border-color': [{ border: COLORS }],
  rounded: [{ rounded: RADII }],
  ...sides('rounded', '-', CORNERS, RADII),
  'ring-w': [{ ring: WIDTHS }],
  'ring-color': [{ ring: COLORS }],
  opacity: [{ opacity: [isNumber, isArbitraryValue] }],
  'pointer-events': [{ 'pointer-events': ['auto', 'none'] }],
  cursor: [{ cursor: ['auto', 'default', 'pointer', 'not-allowed', 'text'] }],
  select: [{ select: ['none', 'text', 'all', 'auto'] }],
  'outline-style': [{ outline: ['none', 'hidden', 'solid', 'dashed', 'dotted', 'double'] }],
  'translate-y': [{ 'translate-y': ['px', 'full', isNumber, isFraction, isArbitraryValue] }],
  transition: [{ transition: ['', 'all', 'colors', 'opacity', 'shadow', 'transform', 'none'] }],
};

// Border side widths share the prefix `border-<edge>-` with side colours;
// only the widths are in the vocabulary.
for (const edge of EDGES) classGroups[`border-w-${edge}`] = [{ [`border-${edge}`]: WIDTHS }];

/** Later classes of a covering group remove earlier classes of the covered ones. */
const conflictingClassGroups: Config<string, string>['conflictingClassGroups'] = {
  overflow: ['overflow-x', 'overflow-y'],
  p: ['px', 'py', 'pt', 'pr', 'pb', 'pl'],
  px: ['pr', 'pl'],
  py: ['pt', 'pb'],
  m: ['mx', 'my', 'mt', 'mr', 'mb', 'ml'],
  mx: ['mr', 'ml'],
  my: ['mt', 'mb'],
  gap: ['gap-x', 'gap-y'],
  size: ['w', 'h'],
  rounded: CORNERS.map((c) => `rounded-${c}`),
  'rounded-t': ['rounded-tl', 'rounded-tr'],
  'rounded-r': ['rounded-tr', 'rounded-br'],
  'rounded-b': ['rounded-br', 'rounded-bl'],
  'rounded-l': ['rounded-tl', 'rounded-bl'],
  'border-w': EDGES.map((e) => `border-w-${e}`),
  'border-w-x': ['border-w-r', 'border-w-l'],
  'border-w-y': ['border-w-t', 'border-w-b'],
};

export const mergeConfig: Config<string, string> = {
  cacheSize: 500,
  theme: {},
  classGroups,
  conflictingClassGroups,
  // Only a size with a line-height modifier (`text-sm/6`) sets the line
  // height outright; a plain size leaves an earlier `leading-` in force.
  conflictingClassGroupModifiers: { 'font-size': ['leading'] },
  // Pseudo-element and child variants select other elements, so their place
  // in a variant stack matters.
  orderSensitiveModifiers: [
    '*',
    '**',
    'after',
    'backdrop',
    'before',
    'file',
    'first-letter',
    'first-line',
    'marker',
    'placeholder',
    'selection',
  ],
};
