import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { Label } from './label';

function renderLabel(onMouseDown = vi.fn()) {
  render(
    <Label htmlFor="username" className="gap-4" onMouseDown={onMouseDown}>
      Username
      <input id="inner" />
    </Label>,
  );
  return { label: screen.getByText('Username'), input: screen.getByRole('textbox'), onMouseDown };
}

describe('Label', () => {
  it('renders a label bound to its field, the caller’s classes last and winning', () => {
    const { label } = renderLabel();
    expect(label.tagName).toBe('LABEL');
    expect(label).toHaveAttribute('data-slot', 'label');
    expect(label).toHaveAttribute('for', 'username');
    expect(label.className.split(' ')).not.toContain('gap-2');
    expect(label.className.split(' ').at(-1)).toBe('gap-4');
  });

  it('blocks text selection on a double click but not the single click that focuses the field', () => {
    const { label, onMouseDown } = renderLabel();
    expect(fireEvent.mouseDown(label, { detail: 1 })).toBe(true);
    expect(fireEvent.mouseDown(label, { detail: 2 })).toBe(false);
    expect(onMouseDown).toHaveBeenCalledTimes(2);
  });

  it('leaves a press on a control inside it to that control, without calling the caller', () => {
    const { input, onMouseDown } = renderLabel();
    expect(fireEvent.mouseDown(input, { detail: 2 })).toBe(true);
    expect(onMouseDown).not.toHaveBeenCalled();
  });

  it('lets the caller’s handler decide first', () => {
    const { label } = renderLabel(vi.fn((event) => event.preventDefault()));
    expect(fireEvent.mouseDown(label, { detail: 1 })).toBe(false);
  });
});
