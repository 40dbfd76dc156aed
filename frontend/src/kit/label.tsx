import type { ComponentProps, MouseEvent } from 'react';
import { cn } from './cn';

const BASE =
  'flex items-center gap-2 text-sm leading-none font-medium select-none group-data-[disabled=true]:pointer-events-none group-data-[disabled=true]:opacity-50 peer-disabled:cursor-not-allowed peer-disabled:opacity-50';

/** A field's caption; a click on it focuses or toggles the bound control. */
export function Label({ className, onMouseDown, ...props }: ComponentProps<'label'>) {
  const handleMouseDown = (event: MouseEvent<HTMLLabelElement>) => {
    // A press on a control inside the label belongs to that control alone.
    const target = event.target as Element;
    if (target.closest('button, input, select, textarea')) return;
    onMouseDown?.(event);
    // A double click would select the caption's text; a single click still
    // reaches the control.
    if (!event.defaultPrevented && event.detail > 1) event.preventDefault();
  };
  return <label data-slot="label" className={cn(BASE, className)} onMouseDown={handleMouseDown} {...props} />;
}
