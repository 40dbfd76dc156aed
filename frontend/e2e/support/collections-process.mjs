// @ts-check
// Runs the real zuvo-collections binary of this checkout's build for a
// journey: on a free loopback port, against a throwaway database seeded with
// the demo invoices, answering one allowed origin, and accepting only the
// tokens of an authority when it is given one.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { REPO_ROOT } from './build-document.mjs';

/** Where `make build` puts the service; ZUVO_COLLECTIONS_BINARY points elsewhere. */
export function collectionsBinary() {
  const binary = process.env.ZUVO_COLLECTIONS_BINARY ?? path.join(REPO_ROOT, 'build', 'bin', 'zuvo-collections');
  return existsSync(binary) ? binary : null;
}

/**
 * @param {string} binary
 * @param {{ allowOrigin: string, authority?: { issuer: string, audience: string, jwks: string } }} options
 * @returns {Promise<{ url: string, close: () => Promise<void> }>}
 */
export async function startCollectionsProcess(binary, { allowOrigin, authority }) {
  const dir = await mkdtemp(path.join(tmpdir(), 'zuvo-e2e-collections-'));
  const args = ['--listen', '127.0.0.1:0', '--database', path.join(dir, 'c.db'), '--seed', 'demo'];
  if (authority) {
    args.push('--token-issuer', authority.issuer, '--token-audience', authority.audience, '--jwks', authority.jwks);
  }
  const child = spawn(binary, [...args, '--allow-origin', allowOrigin], { stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const close = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    await exited;
    await rm(dir, { recursive: true, force: true });
  };
  let output = '';
  try {
    const url = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`zuvo-collections did not start: ${output}`)), 15_000);
      const read = (/** @type {Buffer} */ chunk) => {
        output += chunk.toString('utf8');
        const listening = /listening on (http:\/\/[^\s]+)/.exec(output);
        if (listening) {
          clearTimeout(timer);
          resolve(listening[1]);
        }
      };
      child.stdout.on('data', read);
      child.stderr.on('data', read);
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`zuvo-collections exited with ${code}: ${output}`));
      });
    });
    return { url: /** @type {string} */ (url), close };
  } catch (error) {
    await close();
    throw error;
  }
}
