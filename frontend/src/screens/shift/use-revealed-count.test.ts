import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useRevealedCount } from './use-revealed-count';

const FIRST = 12;
const STEP = 10;

function drawList(total: number) {
  return renderHook(({ rows }) => useRevealedCount(rows, FIRST, STEP), { initialProps: { rows: total } });
}

/** Lets one frame be painted, then the slice queued after it run. */
function paintFrame() {
  act(() => {
    vi.runOnlyPendingTimers();
    vi.runOnlyPendingTimers();
  });
}

describe('useRevealedCount', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout', 'clearTimeout'] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([0, 1, FIRST])('draws a list of %d rows whole at once', (total) => {
    const { result } = drawList(total);
    expect(result.current).toBe(total);
  });

  it('draws a long list a slice per painted frame, then stops', () => {
    const { result } = drawList(35);
    const counts = [result.current];
    for (let frame = 0; frame < 5; frame += 1) {
      paintFrame();
      counts.push(result.current);
    }
    expect(counts).toEqual([12, 22, 32, 35, 35, 35]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('starts a list that arrives into an empty table with the first slice only', () => {
    const { result, rerender } = drawList(0);
    rerender({ rows: 2000 });
    expect(result.current).toBe(FIRST);
  });

  it.each([
    ['one row more', 36, 36],
    ['a step more', 45, 45],
    ['more than a step more', 60, 45],
    ['fewer rows', 20, 20],
  ])('draws a list replacing one fully drawn: %s', (_, rows, expected) => {
    const { result, rerender } = drawList(35);
    for (let frame = 0; frame < 3; frame += 1) paintFrame();
    expect(result.current).toBe(35);
    rerender({ rows });
    expect(result.current).toBe(expected);
  });

  it('leaves nothing scheduled once the table is gone', () => {
    const { unmount } = drawList(500);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
