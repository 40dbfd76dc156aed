// Shared set-up of the unit tests: DOM matchers, a fresh document for each
// test, and waits on drawing long enough for a busy machine.
import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { DRAW_WAIT_MS } from './test-limits';

configure({ asyncUtilTimeout: DRAW_WAIT_MS });

afterEach(() => {
  cleanup();
});
