import { startTransition, useEffect, useState } from 'react';

/**
 * How many of a list's `total` rows to draw now. A long list is drawn a
 * slice at a time: at most `first` rows in the frame that brings it, then
 * `step` more after each frame has been painted, until all are drawn. The
 * agent sees the top of the list at once and the desk keeps answering keys
 * and clicks while the rest is added below. A list that replaces one already
 * drawn is drawn at once up to `step` rows beyond it, so the list fetched
 * after a payment shows the new row together with all the old ones.
 */
export function useRevealedCount(total: number, first: number, step: number): number {
  const [drawn, setDrawn] = useState(0);
  const shown = Math.min(total, drawn === 0 ? first : drawn + step);
  // A list drawn whole is the base from which the next one grows.
  if (shown >= total && drawn !== shown) setDrawn(shown);

  useEffect(() => {
    if (shown >= total) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The next slice waits for this one to be painted: a task queued from an
    // animation frame callback runs after that frame.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => startTransition(() => setDrawn(shown)), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [shown, total]);

  return shown;
}
