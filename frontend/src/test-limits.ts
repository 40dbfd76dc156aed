// How long the unit tests wait on the desk's drawing. jsdom lays out and
// draws the whole desk on the CPU: on an idle machine a step takes tenths of a
// second, on a busy two-core machine several seconds (a 200-row shift took 5.3 s
// to draw whole). Testing Library's default wait of 1 s and Vitest's default
// test limit of 5 s are both too short for that; these limits are not.

/** The longest one `findBy…` or `waitFor` looks for what the desk should draw (set in test-setup.ts). */
export const DRAW_WAIT_MS = 10_000;

/** The limit of a test that signs in to the desk and waits on its drawing a few times. */
export const DESK_TEST_MS = 60_000;
