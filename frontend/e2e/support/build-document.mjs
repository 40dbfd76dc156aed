// @ts-check
// Builds the desk's document for a test run: the normal production build,
// pointed at the stand-in service and written to a temporary folder so the
// dist/ that the desktop app embeds is never touched.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

/**
 * @param {{ outDir: string, apiBaseUrl: string }} options
 * @returns {Promise<void>}
 */
export function buildDocument({ outDir, apiBaseUrl }) {
  const vite = path.join(REPO_ROOT, 'node_modules', '.bin', 'vite');
  const args = [
    'build',
    '--config',
    'frontend/vite.config.ts',
    '--outDir',
    outDir,
    '--emptyOutDir',
    '--logLevel',
    'warn',
  ];
  return new Promise((resolve, reject) => {
    const child = spawn(vite, args, {
      cwd: REPO_ROOT,
      // The demo roster (AGENT_ROSTER unset) is what a development build uses.
      env: { ...process.env, API_BASE_URL: apiBaseUrl, AGENT_ROSTER: '' },
      stdio: ['ignore', 'inherit', 'inherit'],
    });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`vite build exited with ${code}`))));
  });
}
