import type { ComponentProps } from 'react';
import { cn } from './cn';

const BASE =
  'shrink-0 bg-border data-horizontal:h-px data-horizontal:w-full data-vertical:w-px data-vertical:self-stretch';

export interface SeparatorProps extends ComponentProps<'div'> {
  orientation?: 'horizontal' | 'vertical' | (string & {});
  /** A decorative line is hidden from assistive technology. */
  decorative?: boolean;
}

/** A 1px line in the border colour, across or down. */
export function Separator({ className, orientation = 'horizontal', decorative = true, ...props }: SeparatorProps) {
  const direction = orientation === 'vertical' ? 'vertical' : 'horizontal';
  const semantics = decorative
    ? { role: 'none' }
    : { role: 'separator', 'aria-orientation': direction === 'vertical' ? ('vertical' as const) : undefined };
  return (
    <div data-orientation={direction} {...semantics} data-slot="separator" className={cn(BASE, className)} {...props} />
  );
}
