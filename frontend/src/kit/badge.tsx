import type { ComponentProps } from 'react';
import { cn } from './cn';
import { badgeClasses } from './badge-classes';
import type { BadgeVariant } from './badge-classes';
import { Slot } from './slot';

export { badgeClasses } from './badge-classes';
export type { BadgeVariant } from './badge-classes';

export interface BadgeProps extends ComponentProps<'span'> {
  variant?: BadgeVariant | (string & {});
  /** Lends the badge's look to the only child (a link, say) instead of a `span`. */
  asChild?: boolean;
}

/** A small pill of text. */
export function Badge({ className, variant = 'default', asChild = false, ...props }: BadgeProps) {
  const Element = asChild ? Slot : 'span';
  return (
    <Element data-slot="badge" data-variant={variant} className={cn(badgeClasses(variant), className)} {...props} />
  );
}
