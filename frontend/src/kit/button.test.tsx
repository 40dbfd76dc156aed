import { createRef } from 'react';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { Button } from './button';

describe('Button', () => {
  it('renders a plain button named by its slot, variant and size, with no type', () => {
    render(<Button>Search</Button>);
    const button = screen.getByRole('button', { name: 'Search' });
    expect(button.tagName).toBe('BUTTON');
    expect(button).toHaveAttribute('data-slot', 'button');
    expect(button).toHaveAttribute('data-variant', 'default');
    expect(button).toHaveAttribute('data-size', 'default');
    expect(button).not.toHaveAttribute('type');
    expect(button.className.split(' ')).toEqual(expect.arrayContaining(['h-8', 'px-2.5', 'bg-primary', 'rounded-lg']));
  });

  it('puts base, variant, size and caller classes in that order, the caller winning', () => {
    render(
      <Button variant="outline" size="sm" className="bg-white h-9">
        Go
      </Button>,
    );
    const classes = screen.getByRole('button').className.split(' ');
    expect(classes[0]).toBe('group/button');
    expect(classes.slice(-2)).toEqual(['bg-white', 'h-9']);
    expect(classes).not.toContain('bg-background');
    expect(classes).not.toContain('h-7');
    expect(classes.indexOf('border-border')).toBeLessThan(classes.indexOf('gap-1'));
  });

  it('keeps an unknown variant or size in its attributes and adds no classes for it', () => {
    render(<Button variant="shiny" size="huge" />);
    const button = screen.getByRole('button');
    expect(button).toHaveAttribute('data-variant', 'shiny');
    expect(button).toHaveAttribute('data-size', 'huge');
    expect(button.className).not.toMatch(/\bbg-primary\b|\bh-8\b/);
  });

  it('lets caller props replace its own attributes and passes the rest on', async () => {
    const onClick = vi.fn();
    const ref = createRef<HTMLButtonElement>();
    render(
      <Button ref={ref} data-slot="custom" type="submit" disabled={false} onClick={onClick}>
        Record Payment
      </Button>,
    );
    const button = screen.getByRole('button');
    expect(button).toHaveAttribute('data-slot', 'custom');
    expect(button).toHaveAttribute('type', 'submit');
    expect(ref.current).toBe(button);
    await userEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it('lends itself to its child with asChild', () => {
    render(
      <Button asChild variant="link" className="px-6">
        <a href="#receipt" className="underline">
          Receipt
        </a>
      </Button>,
    );
    const link = screen.getByRole('link', { name: 'Receipt' });
    expect(link).toHaveAttribute('data-slot', 'button');
    expect(link).toHaveAttribute('data-variant', 'link');
    expect(link.className.split(' ')).toEqual(expect.arrayContaining(['text-primary', 'px-6', 'underline']));
    expect(screen.queryByRole('button')).toBeNull();
  });
});
