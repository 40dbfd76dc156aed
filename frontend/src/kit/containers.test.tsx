import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Badge } from './badge';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from './card';
import { Input } from './input';
import {
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  plainTableCellClasses,
  plainTableRowClasses,
  tableCellClasses,
  tableRowClasses,
} from './table';

const slotOf = (element: Element | null | undefined) => element?.getAttribute('data-slot');

describe('Card family', () => {
  it('names each part by its slot and lets the caller’s classes win', () => {
    render(
      <Card className="w-full max-w-sm" size="sm">
        <CardHeader className="items-center text-center">
          <CardTitle>Orvu Community Bank</CardTitle>
          <CardDescription>Agent Desktop — Collection Point</CardDescription>
        </CardHeader>
        <CardContent>body</CardContent>
      </Card>,
    );
    const title = screen.getByText('Orvu Community Bank');
    const header = title.parentElement!;
    const card = header.parentElement!;
    expect([card, header, title, screen.getByText(/Collection Point/), screen.getByText('body')].map(slotOf)).toEqual([
      'card',
      'card-header',
      'card-title',
      'card-description',
      'card-content',
    ]);
    expect(card).toHaveAttribute('data-size', 'sm');
    expect(card.className).toMatch(/ w-full max-w-sm$/);
    expect(header.className.split(' ')).not.toContain('items-start');
  });

  it('defaults the card size', () => {
    render(<Card>x</Card>);
    expect(screen.getByText('x')).toHaveAttribute('data-size', 'default');
  });

  // A :has() rule on an element above a long list makes the browser look
  // through the whole list again for every row added to it.
  it('fits its padding to a footer by :has() rules, which a card holding a long list goes without', () => {
    render(
      <>
        <Card>fitted</Card>
        <Card fitted={false} size="sm">
          plain
        </Card>
      </>,
    );
    expect(screen.getByText('fitted').className).toMatch(/\bhas-/);
    const plain = screen.getByText('plain');
    expect(plain.className).not.toMatch(/has-/);
    expect(plain.className.split(' ')).toContain('rounded-xl');
  });
});

describe('Table family', () => {
  it('puts caller classes and props on the table, never on its scrolling container', () => {
    render(
      <Table className="text-xs" aria-label="Shift">
        <TableHeader>
          <TableRow>
            <TableHead className="text-right">Amount</TableHead>
          </TableRow>
        </TableHeader>
        <TableBody>
          <TableRow data-state="selected">
            <TableCell colSpan={2}>GHS 250.00</TableCell>
          </TableRow>
        </TableBody>
      </Table>,
    );
    const table = screen.getByRole<HTMLTableElement>('table', { name: 'Shift' });
    const container = table.parentElement!;
    expect(slotOf(container)).toBe('table-container');
    expect(container.className).toBe('relative w-full overflow-x-auto');
    expect(table.className).toBe('w-full caption-bottom text-xs');
    const head = screen.getByRole('columnheader', { name: 'Amount' });
    expect(head.className.split(' ')).not.toContain('text-left');
    expect(head.className.split(' ')).toContain('text-right');
    const cell = screen.getByRole('cell');
    expect(cell).toHaveAttribute('colspan', '2');
    expect([table.tHead, table.tBodies[0], cell.parentElement, head, cell].map(slotOf)).toEqual([
      'table-header',
      'table-body',
      'table-row',
      'table-head',
      'table-cell',
    ]);
    expect(container).not.toHaveAttribute('tabindex');
    expect(container).not.toHaveAttribute('role');
  });

  it('gives rows and cells a plain class set without the :has() rules, looking the same otherwise', () => {
    const [row, plainRow] = [tableRowClasses('grid'), plainTableRowClasses('grid')];
    const [cell, plainCell] = [tableCellClasses(), plainTableCellClasses()];
    expect(row).toMatch(/has-/);
    expect(cell).toMatch(/:has\(/);
    expect(plainRow + plainCell).not.toMatch(/has/);
    expect(row.split(' ')).toEqual(expect.arrayContaining(plainRow.split(' ')));
    expect(cell.split(' ')).toEqual(expect.arrayContaining(plainCell.split(' ')));
  });

  it('contains a long table’s layout and paint in its container when asked', () => {
    render(<Table contained aria-label="Shift" />);
    expect(screen.getByRole('table').parentElement!.className.split(' ')).toEqual(
      expect.arrayContaining(['contain-layout', 'contain-paint', 'contain-style']),
    );
  });

  it('makes a named container a region in the keyboard order', () => {
    render(<Table regionLabel="Shift Transactions" aria-label="Shift" />);
    const region = screen.getByRole('region', { name: 'Shift Transactions' });
    expect(region).toHaveAttribute('tabindex', '0');
    expect(region).toContainElement(screen.getByRole('table', { name: 'Shift' }));
  });
});

describe('Badge', () => {
  it('takes the caller’s colours over the outline variant’s and stays small', () => {
    render(
      <Badge variant="outline" className="border-emerald-200 bg-emerald-50 text-emerald-700">
        ✓ Connected
      </Badge>,
    );
    const badge = screen.getByText('✓ Connected');
    expect(badge.tagName).toBe('SPAN');
    expect(badge).toHaveAttribute('data-slot', 'badge');
    expect(badge).toHaveAttribute('data-variant', 'outline');
    const classes = badge.className.split(' ');
    expect(classes).toEqual(expect.arrayContaining(['h-5', 'text-xs', 'border-emerald-200', 'text-emerald-700']));
    expect(classes).not.toContain('border-border');
    expect(classes).not.toContain('text-foreground');
  });

  it('lends itself to a link with asChild', () => {
    render(
      <Badge asChild>
        <a href="#shift">Shift</a>
      </Badge>,
    );
    expect(screen.getByRole('link')).toHaveAttribute('data-slot', 'badge');
  });
});

describe('Input', () => {
  it('is a text field unless given a type, and passes its props on', () => {
    render(
      <>
        <Input id="username" placeholder="e.kpodo" autoComplete="username" className="h-10" />
        <Input id="password" type="password" />
      </>,
    );
    const text = screen.getByPlaceholderText('e.kpodo');
    expect(text).not.toHaveAttribute('type');
    expect(text).toHaveAttribute('data-slot', 'input');
    expect(text).toHaveAttribute('autocomplete', 'username');
    expect(text.className.split(' ')).not.toContain('h-8');
    expect(document.getElementById('password')).toHaveAttribute('type', 'password');
  });
});
