// @ts-check
// Runs the demo token authority (tools/authority/authority.sh, Glewlwyd from
// Debian's packages) for a journey: on a free loopback port, with a fresh
// state in a temporary folder, letting one web origin call its token endpoint.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { REPO_ROOT } from './build-document.mjs';

const SCRIPT = path.join(REPO_ROOT, 'tools', 'authority', 'authority.sh');
// A fresh authority sets itself up first: a database, a key and its records.
const READY_LIMIT_MS = 60_000;

/** True when Glewlwyd is installed, so the authority can run here. */
export function authorityAvailable() {
  return existsSync('/usr/bin/glewlwyd');
}

/** @returns {Promise<number>} a loopback port that nothing listens on just now */
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {import('node:net').AddressInfo} */ (probe.address());
      probe.close(() => resolve(port));
    });
  });
}

/**
 * @param {{ allowOrigin: string, tokenSeconds?: number }} options `tokenSeconds`: how long its access tokens live
 * @returns {Promise<import('./index.d.mts').Authority>}
 */
export async function startAuthority({ allowOrigin, tokenSeconds }) {
  const dir = await mkdtemp(path.join(tmpdir(), 'zuvo-e2e-authority-'));
  const port = await freePort();
  const env = { ...process.env };
  if (tokenSeconds !== undefined) env.ZUVO_AUTHORITY_TOKEN_SECONDS = String(tokenSeconds);
  const child = spawn(SCRIPT, [dir, String(port), allowOrigin], { stdio: ['ignore', 'pipe', 'pipe'], env });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const close = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
    await exited;
    clearTimeout(timer);
    await rm(dir, { recursive: true, force: true });
  };
  let output = '';
  try {
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`the authority was not ready: ${output}`)), READY_LIMIT_MS);
      const read = (/** @type {Buffer} */ chunk) => {
        output += chunk.toString('utf8');
        if (output.includes('authority: ready')) {
          clearTimeout(timer);
          resolve(undefined);
        }
      };
      child.stdout.on('data', read);
      child.stderr.on('data', read);
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`the authority exited with ${code}: ${output}`));
      });
    });
    const issuer = `http://127.0.0.1:${port}/api/oidc`;
    return {
      issuer,
      tokenUrl: `${issuer}/token`,
      jwks: path.join(dir, 'jwks.json'),
      audience: 'zuvo-collections',
      close,
    };
  } catch (error) {
    await close();
    throw error;
  }
}
