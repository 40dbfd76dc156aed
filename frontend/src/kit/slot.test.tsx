import { createRef } from 'react';
import type { MouseEvent } from 'react';
import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { Slot } from './slot';

describe('Slot', () => {
  it('merges its props into the one child: child first for handlers, child wins otherwise', () => {
    const calls: string[] = [];
    const own = vi.fn(() => calls.push('slot'));
    const child = vi.fn((_event: MouseEvent) => {
      calls.push('child');
      return 'from child';
    });
    render(
      <Slot onClick={own} className="px-2 px-4" id="slot" title="slot title" style={{ color: 'red', margin: 1 }}>
        <button type="button" onClick={child} className="px-6" title="child title" style={{ color: 'blue' }}>
          Pay
        </button>
      </Slot>,
    );
    const button = screen.getByRole('button');
    fireEvent.click(button);
    expect(calls).toEqual(['child', 'slot']);
    expect(child).toHaveReturnedWith('from child');
    // a plain join, no conflict resolution
    expect(button.className).toBe('px-2 px-4 px-6');
    expect(button).toHaveAttribute('id', 'slot');
    expect(button).toHaveAttribute('title', 'child title');
    expect(button.style.color).toBe('blue');
    expect(button.style.margin).toBe('1px');
  });

  it('uses a handler that only one side has', () => {
    const own = vi.fn();
    render(
      <Slot onClick={own}>
        <button type="button">Pay</button>
      </Slot>,
    );
    fireEvent.click(screen.getByRole('button'));
    expect(own).toHaveBeenCalledTimes(1);
  });

  it('sets both its own reference and the child’s', () => {
    const own = createRef<HTMLElement>();
    const child = createRef<HTMLButtonElement>();
    render(
      <Slot ref={own}>
        <button type="button" ref={child}>
          Pay
        </button>
      </Slot>,
    );
    expect(own.current).toBe(screen.getByRole('button'));
    expect(child.current).toBe(screen.getByRole('button'));
  });

  it('renders nothing without children', () => {
    const { container } = render(<Slot />);
    expect(container).toBeEmptyDOMElement();
  });

  it.each([
    ['text', 'plain text'],
    [
      'two elements',
      <>
        <span>a</span>
        <span>b</span>
      </>,
    ],
    ['an array', [<span key="a">a</span>, <span key="b">b</span>]],
  ])('refuses %s as its child', (_what, children) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Slot>{children}</Slot>)).toThrow('Slot cannot be applied to its children');
  });
});
