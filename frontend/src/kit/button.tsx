import type { ComponentProps } from 'react';
import { cn } from './cn';
import { buttonClasses } from './button-classes';
import type { ButtonSize, ButtonVariant } from './button-classes';
import { Slot } from './slot';

export { buttonClasses } from './button-classes';
export type { ButtonSize, ButtonVariant } from './button-classes';

export interface ButtonProps extends ComponentProps<'button'> {
  variant?: ButtonVariant | (string & {});
  size?: ButtonSize | (string & {});
  /** Lends the button's look and attributes to the only child instead of a `button`. */
  asChild?: boolean;
}

/** A button; sets no `type`, so inside a form it submits the form. */
export function Button({ className, variant = 'default', size = 'default', asChild = false, ...props }: ButtonProps) {
  const Element = asChild ? Slot : 'button';
  return (
    <Element
      data-slot="button"
      data-variant={variant}
      data-size={size}
      className={cn(buttonClasses(variant, size, className))}
      {...props}
    />
  );
}
