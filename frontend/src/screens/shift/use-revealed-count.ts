import { startTransition, useEffect, useState } from 'react';

interface Revealed<Row> {
  rows: readonly Row[];
  count: number;
  /** The rows drawn in the update that brought the list. */
  first: number;
}

/**
 * How long a prefix of `rows` may be drawn in the update that brings them:
 * at least `first` rows, and beyond that as long as no more than `first` of
 * its rows are missing from the `drawn` rows of the list before. A refresh
 * after a payment thus keeps every row on screen and adds the new one on
 * top, while a list made of other rows starts again from the top.
 */
function drawableAtOnce<Row>(rows: readonly Row[], drawn: readonly Row[], first: number, key: (row: Row) => string) {
  if (drawn.length === 0 || rows.length <= first) return Math.min(rows.length, first);
  const seen = new Set(drawn.map(key));
  let missing = 0;
  for (let index = 0; index < rows.length; index += 1) {
    if (!seen.has(key(rows[index]!))) {
      missing += 1;
      if (missing > first) return Math.max(first, index);
    }
  }
  return rows.length;
}

/**
 * How many of `rows`, from the top, to draw now. A long list is drawn a slice
 * at a time: what the update that brings it can draw cheaply (see
 * `drawableAtOnce`), then `step` more rows in each of a run of transitions:
 * the first once the frame that shows the top of the list has been painted,
 * each later one as soon as the slice before is in the page. React renders
 * a transition in short pieces and sets it aside for keys and clicks, and
 * each slice is small enough to be put in the page at once, so the desk
 * keeps answering while the rest is added below.
 */
export function useRevealedCount<Row>(
  rows: readonly Row[],
  first: number,
  step: number,
  key: (row: Row) => string,
): number {
  const [revealed, setRevealed] = useState<Revealed<Row>>({ rows: [], count: 0, first: 0 });
  let current = revealed;
  if (revealed.rows !== rows) {
    const count = drawableAtOnce(rows, revealed.rows.slice(0, revealed.count), first, key);
    current = { rows, count, first: count };
    setRevealed(current);
  }
  const { count } = current;
  const painted = count !== current.first;

  useEffect(() => {
    if (count >= rows.length) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const nextSlice = () =>
      startTransition(() =>
        setRevealed((before) =>
          before.rows === rows ? { ...before, count: Math.min(rows.length, before.count + step) } : before,
        ),
      );
    // A task queued from an animation frame callback runs after that frame.
    const frame = painted ? undefined : requestAnimationFrame(() => (timer = setTimeout(nextSlice)));
    if (painted) timer = setTimeout(nextSlice);
    return () => {
      if (frame !== undefined) cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [count, painted, rows, step]);

  return count;
}
