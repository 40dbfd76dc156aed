import type { KeyboardEvent } from 'react';

/**
 * A key handler that runs `action` on Enter. Enter that confirms an input
 * method's composition is not a request to search.
 */
export function onEnter(action: () => void) {
  return (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) action();
  };
}
