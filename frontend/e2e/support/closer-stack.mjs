// @ts-check
// The closes of what a set-up started, run in the reverse order of starting:
// after a failed start as after the last test.

export function closerStack() {
  /** @type {Array<() => Promise<unknown>>} */
  const closers = [];
  return {
    /** @param {() => Promise<unknown>} close */
    add(close) {
      closers.push(close);
    },
    async close() {
      for (const closeOne of closers.splice(0).reverse()) await closeOne();
    },
  };
}
