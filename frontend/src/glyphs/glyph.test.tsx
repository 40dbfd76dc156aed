import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import favicon from '../../favicon.svg?raw';
import { Banknote, CreditCard, Landmark, LogIn, LogOut, Printer, Search, Smartphone, Wifi } from './index';

function svgOf(element: React.ReactElement) {
  const { container } = render(element);
  return container.querySelector('svg')!;
}

describe('glyph frame', () => {
  it('draws on a 24-unit grid, stroked in the text colour, hidden from assistive technology', () => {
    const svg = svgOf(<Search />);
    expect(Object.fromEntries([...svg.attributes].map((a) => [a.name, a.value]))).toEqual({
      xmlns: 'http://www.w3.org/2000/svg',
      width: '24',
      height: '24',
      viewBox: '0 0 24 24',
      fill: 'none',
      stroke: 'currentColor',
      'stroke-width': '2',
      'stroke-linecap': 'round',
      'stroke-linejoin': 'round',
      class: 'glyph glyph-search',
      'aria-hidden': 'true',
    });
  });

  it.each([
    [{ size: 16, strokeWidth: 2, absoluteStrokeWidth: true }, '16', '3'],
    [{ size: 48, strokeWidth: 1, absoluteStrokeWidth: true }, '48', '0.5'],
    [{ size: 48, strokeWidth: 1 }, '48', '1'],
  ])('with %o is %s wide with stroke %s', (props, size, stroke) => {
    const svg = svgOf(<Wifi {...props} />);
    expect(svg).toHaveAttribute('width', size);
    expect(svg).toHaveAttribute('height', size);
    expect(svg).toHaveAttribute('stroke-width', stroke);
  });

  it('joins its marker classes with the caller’s, dropping blanks and repeats but resolving nothing', () => {
    const svg = svgOf(<Printer color="#fff" className="  size-4 glyph size-5 mr-1 " />);
    expect(svg.getAttribute('class')).toBe('glyph glyph-printer size-4 size-5 mr-1');
    expect(svg).toHaveAttribute('stroke', '#fff');
  });

  it.each([
    ['aria-label', { 'aria-label': 'Connected' }],
    ['role', { role: 'img' }],
    ['title', { title: 'Connected' }],
  ])('speaks to assistive technology when given %s', (_name, props) => {
    expect(svgOf(<Wifi {...props} />)).not.toHaveAttribute('aria-hidden');
  });

  it('appends children after its own drawing and then stops hiding', () => {
    const svg = svgOf(
      <Smartphone>
        <title>Mobile Money</title>
      </Smartphone>,
    );
    expect([...svg.children].map((c) => c.tagName)).toEqual(['rect', 'path', 'title']);
    expect(svg).not.toHaveAttribute('aria-hidden');
  });
});

describe('the nine glyphs', () => {
  it.each([
    ['landmark', <Landmark />, ['path', 'path', 'path', 'path', 'path', 'path']],
    ['log-in', <LogIn />, ['path', 'path', 'path']],
    ['log-out', <LogOut />, ['path', 'path', 'path']],
    ['banknote', <Banknote />, ['rect', 'circle', 'path']],
    ['credit-card', <CreditCard />, ['rect', 'line']],
    ['smartphone', <Smartphone />, ['rect', 'path']],
    ['wifi', <Wifi />, ['path', 'path', 'path', 'path']],
    ['search', <Search />, ['path', 'circle']],
    ['printer', <Printer />, ['path', 'path', 'rect']],
  ])('%s draws its elements in order, and no marker class holds "size-"', (name, element, tags) => {
    const svg = svgOf(element);
    expect([...svg.children].map((c) => c.tagName)).toEqual(tags);
    expect(svg.getAttribute('class')).toBe(`glyph glyph-${name}`);
  });

  it('matches the page icon’s drawing of the landmark', () => {
    const paths = [...svgOf(<Landmark />).querySelectorAll('path')].map((p) => `<path d="${p.getAttribute('d')}"/>`);
    expect(favicon).toContain(paths.join(''));
  });
});
