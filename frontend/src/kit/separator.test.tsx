import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Separator } from './separator';

function attributesOf(element: Element | null) {
  return {
    role: element?.getAttribute('role'),
    orientation: element?.getAttribute('data-orientation'),
    aria: element?.getAttribute('aria-orientation'),
  };
}

describe('Separator', () => {
  it.each([
    [{}, { role: 'none', orientation: 'horizontal', aria: null }],
    [{ orientation: 'vertical' }, { role: 'none', orientation: 'vertical', aria: null }],
    [{ decorative: false }, { role: 'separator', orientation: 'horizontal', aria: null }],
    [
      { decorative: false, orientation: 'vertical' },
      { role: 'separator', orientation: 'vertical', aria: 'vertical' },
    ],
    [
      { decorative: false, orientation: 'diagonal' },
      { role: 'separator', orientation: 'horizontal', aria: null },
    ],
  ])('with %o has %o', (props, expected) => {
    const { container } = render(<Separator {...props} />);
    const line = container.firstElementChild;
    expect(line?.tagName).toBe('DIV');
    expect(line).toHaveAttribute('data-slot', 'separator');
    expect(attributesOf(line)).toEqual(expected);
  });

  it('draws its line from orientation classes that a caller can extend', () => {
    const { container } = render(<Separator className="my-3" />);
    expect(container.firstElementChild?.className).toBe(
      'shrink-0 bg-border data-horizontal:h-px data-horizontal:w-full data-vertical:w-px data-vertical:self-stretch my-3',
    );
  });
});
