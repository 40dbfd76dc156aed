// Builds the desk's web document into dist/ at the repository root: one page,
// one script module, one stylesheet and the font subsets, with content-hashed
// names. Two build settings come from the environment:
//   API_BASE_URL   the Collections service origin
//   AGENT_ROSTER   the agent roster file the sign-in screen checks against
// A development build falls back to the local service and the demo roster;
// `vite build --mode release` (make release) needs both and refuses the demo.
import { readFileSync, realpathSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vite';
import type { Plugin } from 'vite';
import { apiBaseUrlProblem } from './src/client/base-url.ts';
import { parseRoster } from './src/auth/roster.ts';
import type { AgentRoster } from './src/auth/roster.ts';

const here = path.dirname(fileURLToPath(import.meta.url));
const DEV_API_BASE_URL = 'http://127.0.0.1:8787';
const DEMO_ROSTER = path.join(here, 'rosters', 'demo.json');

/** Stops the build with one plain line; a stack trace would only bury the reason. */
function refuse(message: string): never {
  console.error(`Build setting refused: ${message}`);
  process.exit(1);
}

function apiBaseUrl(release: boolean): string {
  const value = process.env.API_BASE_URL;
  if (value === undefined || value === '') {
    if (release) refuse('a release build needs API_BASE_URL, the https origin of the Collections service');
    return DEV_API_BASE_URL;
  }
  const problem = apiBaseUrlProblem(value, { allowLoopbackHttp: !release });
  if (problem !== null) refuse(problem);
  return value;
}

function readRoster(file: string): AgentRoster {
  let text: string;
  try {
    text = readFileSync(file, 'utf8');
  } catch (error) {
    refuse(`AGENT_ROSTER "${file}" cannot be read: ${(error as Error).message}`);
  }
  try {
    return parseRoster(text);
  } catch (error) {
    refuse(`AGENT_ROSTER "${file}": ${(error as Error).message}`);
  }
}

function agentRoster(release: boolean): AgentRoster {
  const value = process.env.AGENT_ROSTER;
  if (value === undefined || value === '') {
    if (release)
      refuse('a release build needs AGENT_ROSTER, the roster file of the agents (see tools/roster/roster.mjs)');
    return readRoster(DEMO_ROSTER);
  }
  const roster = readRoster(path.resolve(value));
  if (release) {
    // A copy of the demo roster is as public as the original: refuse any
    // entry whose salt and digest come from it, wherever the file lives.
    const demo = new Set(readRoster(DEMO_ROSTER).agents.map((a) => `${a.salt}:${a.digest}`));
    const sameFile = realpathSync(path.resolve(value)) === realpathSync(DEMO_ROSTER);
    if (sameFile || roster.agents.some((a) => demo.has(`${a.salt}:${a.digest}`))) {
      refuse(
        `AGENT_ROSTER "${value}" holds the demo agent, whose password is published; make a roster of your own agents`,
      );
    }
  }
  return roster;
}

/**
 * Puts the page icon at /favicon.svg, the fixed path the page names, rather
 * than under a hashed name in assets/ (the page's link is marked vite-ignore).
 */
function pageIcon(): Plugin {
  return {
    name: 'zuvo-page-icon',
    apply: 'build',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'favicon.svg', source: readFileSync(path.join(here, 'favicon.svg')) });
    },
  };
}

export default defineConfig(({ mode }) => {
  const release = mode === 'release';
  return {
    root: here,
    plugins: [react(), tailwindcss(), pageIcon()],
    resolve: { alias: { '@': path.join(here, 'src') } },
    define: {
      __API_BASE_URL__: JSON.stringify(apiBaseUrl(release)),
      __AGENT_ROSTER__: JSON.stringify(agentRoster(release)),
    },
    build: {
      outDir: path.join(here, '..', 'dist'),
      emptyOutDir: true,
      // Every file comes from the application's own embedded table, so
      // nothing is gained by inlining small assets into the script.
      assetsInlineLimit: 0,
      modulePreload: { polyfill: false },
      rollupOptions: {
        output: {
          entryFileNames: 'assets/index-[hash].js',
          assetFileNames: 'assets/[name]-[hash][extname]',
        },
      },
    },
  };
});
