// Browser journeys of the desk: one build of the document against a stand-in
// Collections service, driven in Chromium. Run from the repository root with
// `npx vitest run --config frontend/e2e/vitest.config.ts` (make frontend-e2e).
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export default defineConfig({
  root: repoRoot,
  test: {
    environment: 'node',
    include: ['frontend/e2e/**/*.e2e.ts'],
    globalSetup: ['frontend/e2e/global-setup.ts'],
    // One stand-in service with one data set: the journeys take turns.
    fileParallelism: false,
    // Sign-in derives a PBKDF2 key of 600,000 rounds in the page; a whole
    // journey makes several of them on a shared two-core machine. Beside a
    // CPU load the longest test has taken 8 s. A test may spend four of its
    // waits on drawing (DRAW_WAIT_MS, 30 s, in support/browser.mjs) at their
    // limit before its own limit ends it.
    testTimeout: 120_000,
    // A file's set-up may build a copy of the document and start Chromium.
    hookTimeout: 180_000,
  },
});
