import { describe, expect, it } from 'vitest';
import { badgeClasses } from './badge-classes';
import { buttonClasses } from './button-classes';
import { cn } from './cn';

const classesOf = (value: string) => value.split(' ');

describe('cn', () => {
  it('joins strings, numbers, nested arrays and flag objects, skipping empty values', () => {
    expect(cn('a', 0, 1, ['b', ['c', [null, 'd']]], { e: true, f: false, g: 1 }, undefined, null, false, '')).toBe(
      'a 1 b c d e g',
    );
  });

  it.each([
    // [input, expected]: later classes win within one property group
    ['px-2 p-4', 'p-4'],
    ['p-4 px-2', 'p-4 px-2'],
    ['pl-2 pr-1.5 px-6', 'px-6'],
    ['pt-0 pb-0 py-4', 'py-4'],
    ['h-8 w-full size-6', 'size-6'],
    ['size-6 h-8', 'size-6 h-8'],
    ['rounded-t-xl rounded-lg', 'rounded-lg'],
    ['rounded-lg rounded-t-xl', 'rounded-lg rounded-t-xl'],
    ['rounded-lg rounded-[min(var(--radius-md),10px)]', 'rounded-[min(var(--radius-md),10px)]'],
    ['text-sm text-left text-foreground text-xs text-right text-emerald-700', 'text-xs text-right text-emerald-700'],
    ['text-sm text-[0.8rem]', 'text-[0.8rem]'],
    ['border border-b border-transparent border-border', 'border border-b border-border'],
    ['border-b border-0', 'border-0'],
    ['ring-1 ring-foreground/10 ring-3 ring-ring/50', 'ring-3 ring-ring/50'],
    ['ring-3 ring-[3px]', 'ring-[3px]'],
    ['bg-clip-padding bg-primary bg-secondary', 'bg-clip-padding bg-secondary'],
    [
      'bg-primary bg-[color-mix(in_oklch,var(--secondary),var(--foreground)_5%)]',
      'bg-[color-mix(in_oklch,var(--secondary),var(--foreground)_5%)]',
    ],
    ['font-heading font-medium font-semibold', 'font-heading font-semibold'],
    ['overflow-x-auto overflow-hidden', 'overflow-hidden'],
    ['gap-(--card-spacing) gap-2', 'gap-2'],
    ['flex grid inline-flex', 'inline-flex'],
    ['items-start items-center', 'items-center'],
    ['transition-all transition-colors', 'transition-colors'],
    // a plain size leaves an earlier line height alone, as the stylesheet does
    ['leading-none text-base', 'leading-none text-base'],
    ['text-base leading-snug leading-tight', 'text-base leading-tight'],
    // variants must match for a conflict; their order does not count
    ['hover:bg-muted focus-visible:bg-muted bg-primary', 'hover:bg-muted focus-visible:bg-muted bg-primary'],
    ['dark:hover:bg-muted hover:dark:bg-input', 'hover:dark:bg-input'],
    ['border-transparent dark:border-input', 'border-transparent dark:border-input'],
    // the important mark makes a class of its own
    ['[&>svg]:size-3! [&>svg]:size-4', '[&>svg]:size-3! [&>svg]:size-4'],
    // bracketed and pseudo-element variants keep their place
    ['[&_svg]:file:size-3 file:[&_svg]:size-4', '[&_svg]:file:size-3 file:[&_svg]:size-4'],
    // classes of no known group are always kept
    ['group/button group/card zuvo-marker zuvo-marker', 'group/button group/card zuvo-marker zuvo-marker'],
    ['[--card-spacing:--spacing(4)] [--card-spacing:--spacing(3)]', '[--card-spacing:--spacing(3)]'],
  ])('%s → %s', (input, expected) => {
    expect(cn(input)).toBe(expected);
  });
});

describe('cn on the kit class strings the screens rely on', () => {
  it('lets a caller centre a card header', () => {
    const header =
      'group/card-header @container/card-header grid auto-rows-min items-start gap-1 rounded-t-xl px-(--card-spacing)';
    const merged = classesOf(cn(header, 'items-center text-center'));
    expect(merged).not.toContain('items-start');
    expect(merged).toEqual(expect.arrayContaining(['items-center', 'text-center', 'grid', 'gap-1']));
  });

  it('lets a caller right-align a table head', () => {
    const merged = classesOf(cn('h-10 px-2 text-left align-middle font-medium text-foreground', 'text-right'));
    expect(merged).not.toContain('text-left');
    expect(merged).toContain('text-right');
    expect(merged).toContain('text-foreground');
  });

  it('gives the outline badge the caller’s emerald colours and keeps its size', () => {
    const merged = classesOf(cn(badgeClasses('outline'), 'border-emerald-200 bg-emerald-50 text-emerald-700'));
    expect(merged).not.toContain('border-transparent');
    expect(merged).not.toContain('border-border');
    expect(merged).not.toContain('text-foreground');
    expect(merged).toEqual(
      expect.arrayContaining(['border', 'border-emerald-200', 'bg-emerald-50', 'text-emerald-700', 'text-xs', 'h-5']),
    );
  });

  it.each([
    ['xs', 'rounded-[min(var(--radius-md),10px)]', 'text-xs', "[&_svg:not([class*='size-'])]:size-3"],
    ['sm', 'rounded-[min(var(--radius-md),12px)]', 'text-[0.8rem]', "[&_svg:not([class*='size-'])]:size-3.5"],
    ['icon-xs', 'rounded-[min(var(--radius-md),10px)]', 'text-sm', "[&_svg:not([class*='size-'])]:size-3"],
    ['icon-sm', 'rounded-[min(var(--radius-md),12px)]', 'text-sm', "[&_svg:not([class*='size-'])]:size-4"],
  ])('button size %s replaces the base radius, text size and glyph size', (size, radius, text, glyph) => {
    const merged = classesOf(cn(buttonClasses('default', size)));
    expect(merged).toContain(radius);
    expect(merged).not.toContain('rounded-lg');
    expect(merged).toContain(text);
    expect(merged.filter((c) => c.startsWith('text-') && !c.includes('foreground'))).toEqual([text]);
    expect(merged.filter((c) => c.startsWith("[&_svg:not([class*='size-'])]:"))).toEqual([glyph]);
  });

  it('gives the destructive button its own focus colours and keeps the focus ring width', () => {
    const merged = classesOf(cn(buttonClasses('destructive')));
    expect(merged).toEqual(
      expect.arrayContaining([
        'focus-visible:border-destructive/40',
        'focus-visible:ring-destructive/20',
        'focus-visible:ring-3',
      ]),
    );
    expect(merged).not.toContain('focus-visible:border-ring');
    expect(merged).not.toContain('focus-visible:ring-ring/50');
  });

  it('keeps the outline button’s dark border beside the base’s transparent one', () => {
    const merged = classesOf(cn(buttonClasses('outline')));
    expect(merged).toEqual(expect.arrayContaining(['border-border', 'dark:border-input']));
    expect(merged).not.toContain('border-transparent');
  });

  it('keeps every base class when a caller only adds width', () => {
    const base = classesOf(cn(buttonClasses()));
    expect(classesOf(cn(buttonClasses('default', 'default', 'w-full')))).toEqual([...base, 'w-full']);
  });
});
