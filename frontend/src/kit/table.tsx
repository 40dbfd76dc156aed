import type { ComponentProps } from 'react';
import { cn } from './cn';

export interface TableProps extends ComponentProps<'table'> {
  /**
   * Names the container as a region and puts it in the keyboard order, so a
   * table wider than the container can be scrolled without a mouse.
   */
  regionLabel?: string;
  /**
   * Lays the container out and paints it on its own, so that what changes
   * around a long table (a box appearing above it) never lays its rows out
   * again, nor a row added to the table anything around it.
   */
  contained?: boolean;
}

/**
 * A table inside a container that scrolls sideways: cells never wrap, so a
 * long value widens the table instead of squeezing its columns. The caller's
 * classes and props go to the `table`; the container's class is fixed.
 */
export function Table({ className, regionLabel, contained = false, ...props }: TableProps) {
  const region = regionLabel !== undefined;
  return (
    <div
      data-slot="table-container"
      className={cn('relative w-full overflow-x-auto', contained && 'contain-layout contain-paint contain-style')}
      role={region ? 'region' : undefined}
      aria-label={regionLabel}
      tabIndex={region ? 0 : undefined}
    >
      <table data-slot="table" className={cn('w-full caption-bottom text-sm', className)} {...props} />
    </div>
  );
}

export function TableHeader({ className, ...props }: ComponentProps<'thead'>) {
  return <thead data-slot="table-header" className={cn('[&_tr]:border-b', className)} {...props} />;
}

// The classes of a table body, row and cell with the caller's after them, for
// the components below and for rows that a long table builds itself.
export const tableBodyClasses = (className?: string) => cn('[&_tr:last-child]:border-0', className);
// The plain sets are for rows never expanded nor selected and cells without a
// checkbox: they leave out the :has() rules, which make the browser look
// through rows and cells again as rows are added.
const ROW = 'border-b transition-colors hover:bg-muted/50';
const CELL = 'p-2 align-middle whitespace-nowrap';
export const plainTableRowClasses = (className?: string) => cn(ROW, className);
export const plainTableCellClasses = (className?: string) => cn(CELL, className);
export const tableRowClasses = (className?: string) =>
  cn(ROW, 'has-aria-expanded:bg-muted/50 data-[state=selected]:bg-muted', className);
export const tableCellClasses = (className?: string) => cn(CELL, '[&:has([role=checkbox])]:pr-0', className);

export function TableBody({ className, ...props }: ComponentProps<'tbody'>) {
  return <tbody data-slot="table-body" className={tableBodyClasses(className)} {...props} />;
}

export function TableRow({ className, ...props }: ComponentProps<'tr'>) {
  return <tr data-slot="table-row" className={tableRowClasses(className)} {...props} />;
}

export function TableHead({ className, ...props }: ComponentProps<'th'>) {
  return (
    <th
      data-slot="table-head"
      className={cn(
        'h-10 px-2 text-left align-middle font-medium whitespace-nowrap text-foreground [&:has([role=checkbox])]:pr-0',
        className,
      )}
      {...props}
    />
  );
}

export function TableCell({ className, ...props }: ComponentProps<'td'>) {
  return <td data-slot="table-cell" className={tableCellClasses(className)} {...props} />;
}
