// @ts-check
// Builds the desk's document for a test run: the normal production build,
// pointed at the stand-in service and authority and written to a temporary
// folder so the dist/ that the desktop app embeds is never touched.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

/**
 * @param {{ outDir: string, apiBaseUrl: string, authTokenUrl: string }} options
 * @returns {Promise<void>}
 */
export function buildDocument({ outDir, apiBaseUrl, authTokenUrl }) {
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
      // No client id and the default scope, as a development build has them.
      env: {
        ...process.env,
        API_BASE_URL: apiBaseUrl,
        AUTH_TOKEN_URL: authTokenUrl,
        AUTH_CLIENT_ID: '',
        AUTH_SCOPE: '',
      },
      stdio: ['ignore', 'inherit', 'inherit'],
    });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`vite build exited with ${code}`))));
  });
}
