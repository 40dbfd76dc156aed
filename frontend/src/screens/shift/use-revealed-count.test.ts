import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useRevealedCount } from './use-revealed-count';

const FIRST = 12;
const STEP = 10;

/** Rows named `${prefix}${n}` for n from `from` down to 1: the newest on top, as the service lists them. */
const rowsOf = (from: number, prefix = 'T') => Array.from({ length: from }, (_, index) => `${prefix}${from - index}`);
const ownName = (row: string) => row;

function drawList(rows: string[]) {
  return renderHook(({ rows }) => useRevealedCount(rows, FIRST, STEP, ownName), { initialProps: { rows } });
}

/** Paints a frame and runs the slice queued after it, if any. */
function nextSlice() {
  act(() => {
    vi.runOnlyPendingTimers();
    vi.runOnlyPendingTimers();
  });
}

/** Runs slices until none is queued, and gives the counts drawn on the way. */
function drawToTheEnd(result: { current: number }) {
  const counts = [result.current];
  for (let slice = 0; slice < 100 && vi.getTimerCount() > 0; slice += 1) {
    nextSlice();
    counts.push(result.current);
  }
  return counts;
}

describe('useRevealedCount', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout', 'clearTimeout'] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([0, 1, FIRST])('draws a list of %d rows whole at once', (total) => {
    const { result } = drawList(rowsOf(total));
    expect(result.current).toBe(total);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('draws a long list a slice at a time, then stops', () => {
    const { result } = drawList(rowsOf(35));
    expect(drawToTheEnd(result)).toEqual([12, 22, 32, 35]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('draws the first slice after the frame that shows the top rows, the later ones at once', () => {
    const { result } = drawList(rowsOf(35));
    act(() => {
      vi.runOnlyPendingTimers();
    });
    // The frame is painted; the first slice is queued behind it.
    expect(result.current).toBe(FIRST);
    act(() => {
      vi.runOnlyPendingTimers();
    });
    expect(result.current).toBe(FIRST + STEP);
    act(() => {
      vi.runOnlyPendingTimers();
    });
    expect(result.current).toBe(FIRST + 2 * STEP);
  });

  it('starts a list that arrives into an empty table with the first slice only', () => {
    const { result, rerender } = drawList([]);
    rerender({ rows: rowsOf(2000) });
    expect(result.current).toBe(FIRST);
  });

  it.each([
    ['a new payment on top', rowsOf(36), 36],
    [`${FIRST} new payments on top`, rowsOf(35 + FIRST), 35 + FIRST],

    [`${FIRST + 3} new payments on top`, rowsOf(35 + FIRST + 3), FIRST],
    ['fewer rows', rowsOf(20), 20],
    ['the rows of another day', rowsOf(35, 'D'), FIRST],
    ['the same rows in a new list', rowsOf(35), 35],
  ])('draws a list replacing one fully drawn at once as far as it is known: %s', (_, rows, expected) => {
    const { result, rerender } = drawList(rowsOf(35));
    drawToTheEnd(result);
    rerender({ rows });
    expect(result.current).toBe(expected);
    drawToTheEnd(result);
    expect(result.current).toBe(rows.length);
  });

  it('keeps drawing a list that a payment replaces halfway, from where it was', () => {
    const { result, rerender } = drawList(rowsOf(35));
    nextSlice();
    expect(result.current).toBe(22);
    rerender({ rows: rowsOf(36) });
    // The new row on top, the 22 drawn, then 11 more: FIRST rows not drawn before.
    expect(result.current).toBe(34);
    expect(drawToTheEnd(result)).toEqual([34, 36]);
  });

  it('starts a list of other rows that arrives halfway from the top', () => {
    const { result, rerender } = drawList(rowsOf(35));
    rerender({ rows: rowsOf(500, 'D') });
    expect(result.current).toBe(FIRST);
    expect(drawToTheEnd(result).slice(0, 3)).toEqual([12, 22, 32]);
    expect(result.current).toBe(500);
  });

  it('leaves nothing queued once the table is gone', () => {
    const { unmount } = drawList(rowsOf(500));
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
