// The page as written (frontend/index.html) and the two logo files that the
// build copies beside it (frontend/public/): the head in document order, with
// the build tool's logo as the first icon and the page icon as the last.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

const FRONTEND_DIR = path.join(process.cwd(), 'frontend');
const PUBLIC_DIR = path.join(FRONTEND_DIR, 'public');

const page = new DOMParser().parseFromString(readFileSync(path.join(FRONTEND_DIR, 'index.html'), 'utf8'), 'text/html');

/** One head element as a short text: its tag and the attributes that tell it apart. */
function describeElement(element: Element): string {
  const shown = ['charset', 'name', 'rel', 'type', 'href', 'src'].flatMap((name) => {
    const value = element.getAttribute(name);
    return value === null ? [] : [`${name}=${value}`];
  });
  return [element.localName, ...shown].join(' ');
}

describe('page head', () => {
  it('holds its elements in document order', () => {
    expect([...page.head.children].map(describeElement)).toEqual([
      'meta charset=UTF-8',
      'link rel=icon type=image/svg+xml href=/vite.svg',
      'meta name=viewport',
      'title',
      'link rel=icon type=image/svg+xml href=/favicon.svg',
      'script type=module src=/src/main.tsx',
    ]);
  });

  it('names the build tool logo first and the page icon last, alike in type and without sizes', () => {
    const icons = [...page.querySelectorAll('link[rel~="icon"]')];
    expect(icons.map((link) => link.getAttribute('href'))).toEqual(['/vite.svg', '/favicon.svg']);
    for (const link of icons) {
      expect(link.getAttribute('type')).toBe('image/svg+xml');
      expect(link.hasAttribute('sizes')).toBe(false);
    }
  });
});

describe('logo files', () => {
  it('are the two SVG files copied to the root of the file set', () => {
    expect(readdirSync(PUBLIC_DIR).sort()).toEqual(['shell.svg', 'vite.svg']);
  });

  it.each(['shell.svg', 'vite.svg'])('%s is a small, self-contained SVG picture', (name) => {
    const file = path.join(PUBLIC_DIR, name);
    expect(statSync(file).size).toBeLessThan(3 * 1024);
    const text = readFileSync(file, 'utf8');
    const svg = new DOMParser().parseFromString(text, 'image/svg+xml');
    expect(svg.querySelector('parsererror')).toBeNull();
    expect(svg.documentElement.localName).toBe('svg');
    expect(svg.documentElement.getAttribute('viewBox')).toMatch(/^0 0 \d+ \d+$/);
    // Shown as an icon, an SVG loads nothing else: every reference stays inside the file.
    expect(text).not.toMatch(/(?:href|src)="(?!#)/);
    expect(text).not.toMatch(/url\((?!#)/);
  });
});
