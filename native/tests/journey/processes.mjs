// The programs around the journey: the demo token authority, the reference
// Collections service on a fresh database that accepts only the authority's
// tokens, and WebKitWebDriver, which starts the desk itself. Each is started
// here, logged to a file and stopped by its own process id.
import { spawn } from 'node:child_process';
import { openSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { waitFor } from './webdriver-client.mjs';

/** A child process with its log; `stop` ends it and resolves to its exit code or signal. */
function start(program, args, logFile, env = process.env) {
  const log = openSync(logFile, 'w');
  const child = spawn(program, args, { stdio: ['ignore', log, log], env });
  let exited = null;
  const ended = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      exited = code ?? signal;
      resolve(exited);
    });
    child.on('error', (error) => {
      exited = error.message;
      resolve(exited);
    });
  });
  return {
    child,
    running: () => exited === null,
    exitState: () => exited,
    /** SIGTERM, then SIGKILL after `limitMs`; resolves to how the process ended. */
    async stop(limitMs = 5_000) {
      if (exited !== null) return exited;
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), limitMs);
      const how = await ended;
      clearTimeout(timer);
      return how;
    },
  };
}

async function answers(url) {
  try {
    await fetch(url, { signal: AbortSignal.timeout(1_000) });
    return true;
  } catch {
    return false;
  }
}

/**
 * Starts the demo token authority (tools/authority/authority.sh) on loopback
 * `port` with a fresh state in `dir`, letting the desk's own origin call its
 * token endpoint, and waits up to 60 s for it to say it is ready.
 */
export async function startAuthority(script, port, dir, logFile) {
  const issuer = `http://127.0.0.1:${port}/api/oidc`;
  if (await answers(`${issuer}/jwks`)) {
    throw new Error(`something already answers on port ${port}; the journey needs it for a fresh authority`);
  }
  const state = path.join(dir, 'authority');
  const proc = start(script, [state, String(port), 'zuvo://localhost'], logFile);
  await waitFor(
    `the token authority on port ${port}`,
    () => {
      if (!proc.running()) throw new Error(`it exited: ${proc.exitState()}; see ${logFile}`);
      return readFileSync(logFile, 'utf8').includes('authority: ready');
    },
    60_000,
  );
  return { ...proc, issuer, jwks: path.join(state, 'jwks.json') };
}

/**
 * Starts `service` on `listen` with a new seeded database in `dir`, letting
 * only the desk's own origin call it from a page and only holders of the
 * `authority`'s tokens use it, and waits up to 10 s for it to answer. Its log
 * goes to `logFile`.
 */
export async function startService(service, listen, dir, logFile, authority) {
  const base = `http://${listen}`;
  if (await answers(`${base}/api/summary`)) {
    throw new Error(`something already answers on ${listen}; the journey needs that address for a fresh service`);
  }
  const args = ['--listen', listen, '--database', path.join(dir, 'collections.db'), '--seed', 'demo'];
  args.push('--allow-origin', 'zuvo://localhost');
  args.push('--token-issuer', authority.issuer, '--token-audience', 'zuvo-collections', '--jwks', authority.jwks);
  const proc = start(service, args, logFile);
  await waitFor(
    `the Collections service on ${listen}`,
    async () => (proc.running() ? answers(`${base}/api/summary`) : Promise.reject(new Error('it exited'))),
    10_000,
  );
  return { ...proc, base };
}

/** A port on loopback that nothing listens on just now. */
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

/**
 * Starts WebKitWebDriver on a free loopback port with `env` (which the desk
 * it starts inherits), and waits up to 10 s for its status to say ready.
 */
export async function startDriver(driver, logFile, env) {
  const port = await freePort();
  const proc = start(driver, [`--port=${port}`, '--host=127.0.0.1'], logFile, env);
  const base = `http://127.0.0.1:${port}`;
  await waitFor(
    `WebKitWebDriver on port ${port}`,
    async () => {
      if (!proc.running()) throw new Error(`it exited: ${proc.exitState()}`);
      const status = await fetch(`${base}/status`, { signal: AbortSignal.timeout(1_000) });
      return (await status.json()).value?.ready === true;
    },
    10_000,
  );
  return { ...proc, base };
}
