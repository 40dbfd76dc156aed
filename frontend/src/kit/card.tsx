import type { ComponentProps } from 'react';
import { cn } from './cn';

const CARD =
  'group/card flex flex-col gap-(--card-spacing) overflow-hidden rounded-xl bg-card py-(--card-spacing) text-sm text-card-foreground ring-1 ring-foreground/10 [--card-spacing:--spacing(4)] data-[size=sm]:[--card-spacing:--spacing(3)] *:[img:first-child]:rounded-t-xl *:[img:last-child]:rounded-b-xl';
// A card's padding fitted to a footer or a leading picture. These are :has()
// rules: once the browser has matched one, every element added anywhere
// inside the card makes it look through all the card's descendants again
// (some 10 ms under a table of 10,000 rows), so a card that holds a long list
// goes without them.
const FITTED =
  'has-data-[slot=card-footer]:pb-0 has-[>img:first-child]:pt-0 data-[size=sm]:has-data-[slot=card-footer]:pb-0';
const HEADER =
  'group/card-header @container/card-header grid auto-rows-min items-start gap-1 rounded-t-xl px-(--card-spacing) has-data-[slot=card-action]:grid-cols-[1fr_auto] has-data-[slot=card-description]:grid-rows-[auto_auto] [.border-b]:pb-(--card-spacing)';
const TITLE = 'font-heading text-base leading-snug font-medium group-data-[size=sm]/card:text-sm';
const DESCRIPTION = 'text-sm text-muted-foreground';
const CONTENT = 'px-(--card-spacing)';

export interface CardProps extends ComponentProps<'div'> {
  /** "sm" tightens the card's spacing from 1rem to .75rem. */
  size?: 'default' | 'sm' | (string & {});
  /** false: the padding is not fitted to a footer or a leading picture, for a card holding a long list. */
  fitted?: boolean;
}

/** A panel with a faint ring; its header and content carry the side padding. */
export function Card({ className, size = 'default', fitted = true, ...props }: CardProps) {
  return <div data-slot="card" data-size={size} className={cn(CARD, fitted && FITTED, className)} {...props} />;
}

export function CardHeader({ className, ...props }: ComponentProps<'div'>) {
  return <div data-slot="card-header" className={cn(HEADER, className)} {...props} />;
}

export function CardTitle({ className, ...props }: ComponentProps<'div'>) {
  return <div data-slot="card-title" className={cn(TITLE, className)} {...props} />;
}

export function CardDescription({ className, ...props }: ComponentProps<'div'>) {
  return <div data-slot="card-description" className={cn(DESCRIPTION, className)} {...props} />;
}

export function CardContent({ className, ...props }: ComponentProps<'div'>) {
  return <div data-slot="card-content" className={cn(CONTENT, className)} {...props} />;
}
