// Long work on the page's one thread, cut into short tasks so that a key or a
// click never waits long behind it.

/** The longest one slice of background work runs before it lets the page answer. */
export const SLICE_MS = 8;

/**
 * A promise that settles in a task of its own, once the tasks already queued
 * (input, a frame that is due) have run. A posted message is used rather than
 * a timer, which browsers hold back to 4 ms and more once timers nest.
 */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * Times the slices of a piece of work: `due()` says whether the current slice
 * has run its SLICE_MS, and `pause()` ends it, waiting for the next task and
 * starting the next slice there.
 */
export function sliceClock(sliceMs = SLICE_MS) {
  let started = performance.now();
  return {
    due: () => performance.now() - started >= sliceMs,
    async pause() {
      await nextTask();
      started = performance.now();
    },
  };
}
