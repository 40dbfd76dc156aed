import { Children, Fragment, cloneElement, isValidElement } from 'react';
import type { HTMLAttributes, ReactElement, ReactNode, Ref } from 'react';

type AnyProps = Record<string, unknown>;

export interface SlotProps extends HTMLAttributes<HTMLElement> {
  children?: ReactNode;
  ref?: Ref<HTMLElement>;
}

function isHandler(name: string): boolean {
  return /^on[A-Z]/.test(name);
}

function setRef<T>(ref: Ref<T> | undefined, value: T | null): void {
  if (typeof ref === 'function') ref(value);
  else if (ref !== null && ref !== undefined) (ref as { current: T | null }).current = value;
}

/** Both references see the element. */
function composeRefs<T>(...refs: (Ref<T> | undefined)[]): (value: T | null) => void {
  return (value) => refs.forEach((ref) => setRef(ref, value));
}

/** The child's props over the slot's, with handlers chained and classes and styles combined. */
function mergeProps(slotProps: AnyProps, childProps: AnyProps): AnyProps {
  const merged: AnyProps = { ...slotProps, ...childProps };
  for (const name of Object.keys(slotProps)) {
    const own = slotProps[name];
    const child = childProps[name];
    if (isHandler(name) && typeof own === 'function' && typeof child === 'function') {
      merged[name] = (...args: unknown[]) => {
        const result: unknown = child(...args);
        own(...args);
        return result;
      };
    } else if (name === 'style' && own !== undefined) {
      merged.style = { ...(own as object), ...(child as object | undefined) };
    } else if (name === 'className' && own !== undefined && child !== undefined) {
      merged.className = [own, child].join(' ');
    }
  }
  return merged;
}

/**
 * Renders its one child element with the slot's props merged in: how a kit
 * component lends its look and behaviour to another element (`asChild`).
 */
export function Slot({ children, ref, ...props }: SlotProps) {
  if (children === undefined || children === null) return null;
  // A fragment is one element in name only: it takes no props and may hold several.
  if (!isValidElement(children) || Children.count(children) !== 1 || children.type === Fragment) {
    throw new Error('Slot cannot be applied to its children: it needs exactly one element');
  }
  const child = children as ReactElement<AnyProps & { ref?: Ref<unknown> }>;
  const merged = mergeProps(props as AnyProps, child.props);
  merged.ref = ref === undefined ? child.props.ref : composeRefs(ref, child.props.ref as Ref<HTMLElement>);
  return cloneElement(child, merged);
}
