// Unit tests of the web document: jsdom, beside the code they test.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

const here = path.dirname(fileURLToPath(import.meta.url));

// Times are formatted in the computer's zone; a zone with a half-hour offset
// shows at once whether a formatter used local time or UTC. Set here, before
// any worker starts, so every worker inherits it.
process.env.TZ = 'Asia/Kolkata';

export default defineConfig({
  plugins: [react()],
  resolve: { alias: { '@': path.join(here, 'frontend', 'src') } },
  define: {
    // Tests talk to a fake fetch; these only stand in for the values a real
    // build writes.
    __API_BASE_URL__: JSON.stringify('https://collections.test'),
    __AUTH_TOKEN_URL__: JSON.stringify('https://login.test/oauth2/token'),
    __AUTH_CLIENT_ID__: JSON.stringify('zuvo-desk'),
    __AUTH_SCOPE__: JSON.stringify('zuvo-collections'),
    __IDLE_LOCK_MINUTES__: '15',
  },
  test: {
    environment: 'jsdom',
    globals: true,
    include: ['frontend/src/**/*.test.{ts,tsx}', 'frontend/build/**/*.test.ts'],
    setupFiles: ['frontend/src/test-setup.ts'],
    // A floor for every test: even a small drawing can take seconds on a busy
    // two-core machine. Tests that draw the whole desk set DESK_TEST_MS
    // (frontend/src/test-limits.ts) on their own.
    testTimeout: 30_000,
  },
});
