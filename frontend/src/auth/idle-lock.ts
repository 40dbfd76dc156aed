// Ends the sign-in after a spell without activity at the desk, so that a desk
// left alone asks for a new sign-in (PCI DSS 8.2.8: after at most 15 idle
// minutes). Activity is a key press or a pointer action in the window; the
// token's renewal and the desk's own requests are not. The spell is measured
// on the wall clock: a timer stands still while the machine sleeps, so a desk
// that sleeps past the limit locks as soon as it wakes, and the key or press
// that woke it goes no further than the lock: it types nothing, presses no
// button and records no payment.

/** What counts as the agent at the desk. */
const ACTIVITY_EVENTS = ['keydown', 'pointerdown', 'wheel'] as const;
/** The window shown or focused again, as after the machine wakes: a moment to read the clock, not activity. */
const WAKE_EVENTS = ['focus', 'pageshow', 'visibilitychange'] as const;
/** How often the clock is read at the longest while nothing happens. */
export const CHECK_EVERY_MS = 15_000;

// Heard first, on the window, before any field or button; a key or press is
// held back there once the limit has passed. Scrolling is not held back, so
// the wheel is heard without keeping the page from scrolling at once.
const LISTENING = { capture: true } as const;
const LISTENING_PASSIVELY = { capture: true, passive: true } as const;
const listening = (type: string) => (type === 'wheel' ? LISTENING_PASSIVELY : LISTENING);

export class IdleLock {
  private readonly limitMs: number;
  private lastActivity = 0;
  private armed = false;
  /** The limit has passed; the lock waits only for the requests under way. */
  private due = false;
  /** Requests under way that the agent waits for. */
  private waiting = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;

  /**
   * @param minutes the idle minutes the desk allows; 0 never locks
   * @param onLock called once when the limit has passed and nothing is under way
   * @param target the window whose events count as activity
   */
  constructor(
    minutes: number,
    private readonly onLock: () => void,
    private readonly target: Window = window,
  ) {
    this.limitMs = minutes * 60_000;
  }

  /** Starts counting from now, at sign-in. */
  start(): void {
    if (this.limitMs === 0 || this.armed) return;
    this.armed = true;
    this.due = false;
    this.lastActivity = Date.now();
    for (const type of ACTIVITY_EVENTS) this.target.addEventListener(type, this.onActivity, listening(type));
    for (const type of WAKE_EVENTS) this.target.addEventListener(type, this.check, LISTENING_PASSIVELY);
    this.check();
  }

  /** Stops counting, at sign out; a lock that was due is forgotten. */
  stop(): void {
    if (!this.armed) return;
    this.armed = false;
    this.due = false;
    clearTimeout(this.timer);
    this.timer = undefined;
    for (const type of ACTIVITY_EVENTS) this.target.removeEventListener(type, this.onActivity, listening(type));
    for (const type of WAKE_EVENTS) this.target.removeEventListener(type, this.check, LISTENING_PASSIVELY);
  }

  /**
   * Runs `request`, one the agent waits for (a lookup, a payment, a reprint),
   * and holds the lock back until it has settled and its outcome is on the
   * desk: a lock never cuts off an answer.
   */
  async whileWaiting<T>(request: () => Promise<T>): Promise<T> {
    this.waiting += 1;
    try {
      return await request();
    } finally {
      this.waiting -= 1;
      this.check();
    }
  }

  private readonly onActivity = (event: Event) => {
    if (!this.armed) return;
    // A key pressed after the limit passed, on waking say, comes too late:
    // it ends the sign-in instead of acting on the desk.
    if (this.due || this.idleMs() >= this.limitMs) {
      event.preventDefault();
      event.stopPropagation();
      this.check();
      return;
    }
    this.lastActivity = Date.now();
  };

  private readonly check = () => {
    if (!this.armed) return;
    clearTimeout(this.timer);
    this.timer = undefined;
    // A clock set back would otherwise lengthen the spell by as much.
    if (this.idleMs() < 0) this.lastActivity = Date.now();
    if (this.due || this.idleMs() >= this.limitMs) {
      this.due = true;
      // The request that settles last calls this again.
      if (this.waiting > 0) return;
      this.stop();
      this.onLock();
      return;
    }
    const remaining = this.limitMs - this.idleMs();
    this.timer = setTimeout(this.check, Math.min(remaining, CHECK_EVERY_MS));
  };

  private idleMs(): number {
    return Date.now() - this.lastActivity;
  }
}
