// @vitest-environment node
// The stylesheet as the build generates it from the document's sources:
// the order of variant rules, the custom variants, and what lies outside
// the cascade layers.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { compile } from '@tailwindcss/node';
import { Scanner } from '@tailwindcss/oxide';
import { beforeAll, describe, expect, it } from 'vitest';

const SOURCE_DIR = path.join(process.cwd(), 'frontend', 'src');
let css = '';
let candidates: string[] = [];

/** The selector of a utility class, escaped the way the generator writes it. */
const selectorOf = (className: string) => `.${className.replace(/[^a-zA-Z0-9_-]/g, (c) => `\\${c}`)}`;

/** The text of the first rule whose selector starts with the class, up to its closing brace. */
function ruleOf(className: string): string {
  const at = css.indexOf(`${selectorOf(className)}`);
  if (at < 0) throw new Error(`no rule for ${className}`);
  return css.slice(at, css.indexOf('}', at) + 1);
}

beforeAll(async () => {
  const compiler = await compile(readFileSync(path.join(SOURCE_DIR, 'theme.css'), 'utf8'), {
    base: SOURCE_DIR,
    onDependency: () => {},
  });
  candidates = new Scanner({ sources: compiler.sources }).scan();
  css = compiler.build(candidates);
}, 60_000);

describe('generated stylesheet', () => {
  it('emits variant rules in the order that settles conflicts', () => {
    const inOrder = [
      'flex',
      'group-data-[disabled=true]:pointer-events-none',
      'file:h-6',
      'placeholder:text-muted-foreground',
      'hover:bg-primary/80',
      'focus-visible:border-ring',
      'active:not-aria-[haspopup]:translate-y-px',
      'disabled:opacity-50',
      'in-data-[slot=button-group]:rounded-lg',
      'has-data-[icon=inline-end]:pr-2',
      'aria-invalid:border-destructive',
      'data-[state=selected]:bg-muted',
      'md:text-sm',
      'dark:bg-input/30',
      'data-horizontal:h-px',
      '[&_svg]:pointer-events-none',
    ];
    const positions = inOrder.map((className) => css.indexOf(selectorOf(className)));
    expect(positions.every((p) => p > 0)).toBe(true);
    expect(positions).toEqual([...positions].sort((a, b) => a - b));
  });

  it('lets invalid colours beat focus colours and selection beat hover', () => {
    expect(css.indexOf(selectorOf('aria-invalid:ring-destructive/20'))).toBeGreaterThan(
      css.indexOf(selectorOf('focus-visible:ring-ring/50')),
    );
    expect(css.indexOf(selectorOf('data-[state=selected]:bg-muted'))).toBeGreaterThan(
      css.indexOf(selectorOf('hover:bg-muted/50')),
    );
  });

  it.each([
    ['dark:bg-input/30', /:is\(\.dark \*\)/],
    ['data-horizontal:h-px', /:where\(\[data-orientation=['"]?horizontal['"]?\]\)/],
    ['data-vertical:w-px', /:where\(\[data-orientation=['"]?vertical['"]?\]\)/],
  ])('writes the condition of %s as %s', (className, condition) => {
    const at = css.indexOf(selectorOf(className));
    const selector = css.slice(at, css.indexOf('{', at));
    expect(selector).toMatch(condition);
  });

  it('wraps stack spacing in :where and hover in a hover-capable media query', () => {
    expect(css).toMatch(/:where\(\.space-y-4 > :not\(:last-child\)\)/);
    const hover = css.indexOf(selectorOf('hover:bg-primary/80'));
    expect(css.lastIndexOf('@media (hover: hover)', hover)).toBeGreaterThan(css.lastIndexOf('}\n}', hover));
  });

  it.each([
    ['border', ['border-style: var(--tw-border-style)', 'border-width: 1px']],
    ['text-[0.8rem]', ['font-size: 0.8rem']],
    ['text-sm', ['font-size: var(--text-sm)', 'line-height: var(--tw-leading, var(--text-sm--line-height))']],
    ['leading-none', ['--tw-leading: 1', 'line-height: 1']],
    ['bg-primary', ['background-color: var(--primary)']],
    ['rounded-4xl', ['border-radius: calc(var(--radius) * 2.6)']],
    ['rounded-lg', ['border-radius: var(--radius)']],
    ['max-w-sm', ['max-width: var(--container-sm)']],
    ['font-heading', ['font-family: var(--font-sans)']],
    ['gap-(--card-spacing)', ['gap: var(--card-spacing)']],
    ['[--card-spacing:--spacing(4)]', ['--card-spacing: calc(var(--spacing) * 4)']],
    ['transition-colors', ['transition-duration: var(--tw-duration, var(--default-transition-duration))']],
  ])('gives %s the declarations %j', (className, declarations) => {
    const rule = ruleOf(className);
    for (const declaration of declarations) expect(rule).toContain(declaration);
  });

  it('mixes translucent colours in oklab, with the plain colour first for older engines', () => {
    const at = css.indexOf(selectorOf('bg-destructive/10'));
    const block = css.slice(at, at + 300);
    expect(block).toMatch(
      /background-color: var\(--destructive\);\s*@supports \(color: color-mix\(in lab, red, red\)\)/,
    );
    expect(block).toContain('background-color: color-mix(in oklab, var(--destructive) 10%, transparent)');
  });

  it('carries no rules for words that only look like utilities', () => {
    for (const word of ['table', 'table-cell', 'hidden', 'outline', 'container', 'block']) {
      expect(css).not.toContain(`${selectorOf(word)} {`);
    }
  });
});

describe('theme outside the layers', () => {
  it('puts the font faces, the tokens and the receipt after every layer, in that order', () => {
    const lastLayer = css.lastIndexOf('@layer utilities');
    const faces = [...css.matchAll(/src: url\('\.\.\/fonts\/geist-([a-z-]+)-wght-normal\.woff2'\)/g)];
    expect(faces.map((m) => m[1])).toEqual(['cyrillic-ext', 'cyrillic', 'vietnamese', 'latin-ext', 'latin']);
    const order = [
      faces[0]!.index,
      css.indexOf(':root {\n  --radius'),
      css.indexOf('.dark {'),
      css.indexOf('.receipt {'),
    ];
    expect(order.every((p) => p > lastLayer)).toBe(true);
    expect(order).toEqual([...order].sort((a, b) => a - b));
  });

  it('keeps the receipt’s runs of blanks in a monospaced face', () => {
    const receipt = css.slice(css.indexOf('.receipt {'));
    expect(receipt).toContain('white-space: pre-wrap');
    expect(receipt).toContain('font-size: 0.8125rem');
    expect(receipt).toContain('line-height: 1.6');
  });

  it('defines every token in both themes, the radius only in the light one', () => {
    const block = (selector: string) => {
      const start = css.indexOf(`${selector} {`);
      return css.slice(start, css.indexOf('}', start));
    };
    const names = (text: string) => [...text.matchAll(/(--[a-z0-9-]+):/g)].map((m) => m[1]);
    const light = names(block(':root'));
    expect(light).toHaveLength(32);
    expect(names(block('.dark'))).toEqual(light.filter((name) => name !== '--radius'));
  });
});
