import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CHECK_EVERY_MS, IdleLock } from './idle-lock';

const MINUTE = 60_000;

let locks: number;
let lock: IdleLock;

/** A lock of `minutes` on this window, started now; `locks` counts its calls. */
function startLock(minutes = 15) {
  lock = new IdleLock(minutes, () => (locks += 1));
  lock.start();
}

const press = (type = 'keydown') => window.dispatchEvent(new Event(type));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(new Date('2026-03-02T09:00:00Z'));
  locks = 0;
});

afterEach(() => {
  lock.stop();
  vi.useRealTimers();
});

/** A promise whose outcome the test decides. */
function deferred() {
  let resolve!: () => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('IdleLock', () => {
  it('locks once, when the limit has passed without activity and not a moment before', async () => {
    startLock(15);
    await vi.advanceTimersByTimeAsync(15 * MINUTE - 1);
    expect(locks).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(locks).toBe(1);
    await vi.advanceTimersByTimeAsync(60 * MINUTE);
    press();
    expect(locks).toBe(1);
  });

  it.each(['keydown', 'pointerdown', 'wheel'])('counts from the last %s', async (type) => {
    startLock(15);
    await vi.advanceTimersByTimeAsync(10 * MINUTE);
    press(type);
    await vi.advanceTimersByTimeAsync(15 * MINUTE - 1);
    expect(locks).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(locks).toBe(1);
  });

  it.each(['pointermove', 'mousemove', 'scroll', 'focus', 'visibilitychange'])(
    'does not count %s as activity',
    async (type) => {
      startLock(15);
      await vi.advanceTimersByTimeAsync(10 * MINUTE);
      press(type);
      await vi.advanceTimersByTimeAsync(5 * MINUTE);
      expect(locks).toBe(1);
    },
  );

  it('counts a key pressed in a field, whose handler stops it from going further', async () => {
    const field = document.body.appendChild(document.createElement('input'));
    field.addEventListener('keydown', (event) => event.stopPropagation());
    startLock(15);
    await vi.advanceTimersByTimeAsync(10 * MINUTE);
    field.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true }));
    await vi.advanceTimersByTimeAsync(10 * MINUTE);
    expect(locks).toBe(0);
    field.remove();
  });

  it('never locks with 0 minutes, and reads no clock for it', async () => {
    startLock(0);
    expect(vi.getTimerCount()).toBe(0);
    await vi.advanceTimersByTimeAsync(48 * 60 * MINUTE);
    press('focus');
    expect(locks).toBe(0);
  });

  it.each(['keydown', 'pointerdown'])(
    'locks at waking from a sleep past the limit, and holds back the %s that woke it',
    async (type) => {
      const button = document.body.appendChild(document.createElement('button'));
      const reached = vi.fn();
      button.addEventListener(type, reached);
      startLock(15);
      await vi.advanceTimersByTimeAsync(5 * MINUTE);
      // Asleep: the wall clock moves on, the timers do not.
      vi.setSystemTime(Date.now() + 40 * MINUTE);
      expect(locks).toBe(0);
      const event = new Event(type, { bubbles: true, cancelable: true });
      button.dispatchEvent(event);
      expect(locks).toBe(1);
      expect(reached).not.toHaveBeenCalled();
      expect(event.defaultPrevented).toBe(true);
      button.remove();
    },
  );

  it('holds back keys pressed while a due lock waits for a request', async () => {
    const field = document.body.appendChild(document.createElement('input'));
    const reached = vi.fn();
    field.addEventListener('keydown', reached);
    startLock(15);
    const answer = deferred();
    const request = lock.whileWaiting(() => answer.promise);
    await vi.advanceTimersByTimeAsync(16 * MINUTE);
    field.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true }));
    expect(reached).not.toHaveBeenCalled();
    answer.resolve();
    await request;
    expect(locks).toBe(1);
    field.remove();
  });

  it.each(['focus', 'visibilitychange', 'pageshow'])('reads the clock when the window comes back (%s)', (type) => {
    startLock(15);
    vi.setSystemTime(Date.now() + 16 * MINUTE);
    press(type);
    expect(locks).toBe(1);
  });

  it(`finds a sleep past the limit within ${CHECK_EVERY_MS / 1000} s of waking with no event at all`, async () => {
    startLock(15);
    vi.setSystemTime(Date.now() + 16 * MINUTE);
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
    expect(locks).toBe(1);
  });

  it('does not let a clock set back lengthen the limit', async () => {
    startLock(15);
    vi.setSystemTime(Date.now() - 60 * MINUTE);
    await vi.advanceTimersByTimeAsync(15 * MINUTE + CHECK_EVERY_MS);
    expect(locks).toBe(1);
  });

  it('waits for a request under way, and locks once its outcome is applied', async () => {
    startLock(15);
    const answer = deferred();
    const order: string[] = [];
    const request = lock.whileWaiting(async () => {
      await answer.promise;
      order.push('outcome applied');
    });
    await vi.advanceTimersByTimeAsync(40 * MINUTE);
    press('keydown');
    expect(locks).toBe(0);
    answer.resolve();
    await request;
    expect(locks).toBe(1);
    expect(order).toEqual(['outcome applied']);
  });

  it('waits for the last of several requests, a failed one included', async () => {
    startLock(15);
    const first = deferred();
    const second = deferred();
    const requests = [lock.whileWaiting(() => first.promise), lock.whileWaiting(() => second.promise)];
    await vi.advanceTimersByTimeAsync(20 * MINUTE);
    first.reject(new Error('Failed to fetch'));
    await expect(requests[0]).rejects.toThrow('Failed to fetch');
    expect(locks).toBe(0);
    second.resolve();
    await requests[1];
    expect(locks).toBe(1);
  });

  it('does not count a request as activity: one that settles early leaves the limit where it was', async () => {
    startLock(15);
    await vi.advanceTimersByTimeAsync(10 * MINUTE);
    await lock.whileWaiting(() => Promise.resolve());
    await vi.advanceTimersByTimeAsync(5 * MINUTE);
    expect(locks).toBe(1);
  });

  it('stops counting at stop, and counts afresh from the next start', async () => {
    startLock(15);
    await vi.advanceTimersByTimeAsync(10 * MINUTE);
    lock.stop();
    await vi.advanceTimersByTimeAsync(60 * MINUTE);
    press('focus');
    expect(locks).toBe(0);
    lock.start();
    await vi.advanceTimersByTimeAsync(15 * MINUTE - 1);
    expect(locks).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(locks).toBe(1);
  });

  it('does not lock for a request that settles after stop', async () => {
    startLock(15);
    const answer = deferred();
    const request = lock.whileWaiting(() => answer.promise);
    await vi.advanceTimersByTimeAsync(20 * MINUTE);
    lock.stop();
    answer.resolve();
    await request;
    expect(locks).toBe(0);
  });
});
