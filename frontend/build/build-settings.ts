// The two settings a build writes into the document, read from the
// environment and checked before anything is bundled:
//   API_BASE_URL   the Collections service origin
//   AGENT_ROSTER   the agent roster file the sign-in screen checks against
// A development build falls back to the local service and the demo roster; a
// release build needs both and refuses the demo roster.
import { readFileSync, realpathSync } from 'node:fs';
import path from 'node:path';
import { apiBaseUrlProblem } from '../src/client/base-url.ts';
import { parseRoster } from '../src/auth/roster.ts';
import type { AgentRoster } from '../src/auth/roster.ts';

export const DEV_API_BASE_URL = 'http://127.0.0.1:8787';

export interface BuildSettings {
  apiBaseUrl: string;
  roster: AgentRoster;
}

export interface BuildContext {
  release: boolean;
  /** The demo roster kept in the repository; its password is published. */
  demoRoster: string;
}

/** A setting the build cannot use; the message says which and why. */
export class BuildSettingError extends Error {}

function refuse(message: string): never {
  throw new BuildSettingError(message);
}

function apiBaseUrl(value: string | undefined, { release }: BuildContext): string {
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

function agentRoster(value: string | undefined, { release, demoRoster }: BuildContext): AgentRoster {
  if (value === undefined || value === '') {
    if (release) refuse('a release build needs AGENT_ROSTER, the roster file of the agents (see tools/roster/roster.mjs)');
    return readRoster(demoRoster);
  }
  const file = path.resolve(value);
  const roster = readRoster(file);
  if (release) {
    // A copy of the demo roster is as public as the original: refuse any
    // entry whose salt and digest come from it, wherever the file lives.
    const demo = new Set(readRoster(demoRoster).agents.map((a) => `${a.salt}:${a.digest}`));
    const sameFile = realpathSync(file) === realpathSync(demoRoster);
    if (sameFile || roster.agents.some((a) => demo.has(`${a.salt}:${a.digest}`))) {
      refuse(`AGENT_ROSTER "${value}" holds the demo agent, whose password is published; make a roster of your own agents`);
    }
  }
  return roster;
}

/** Reads and checks both settings, or throws a `BuildSettingError` naming the first fault. */
export function readBuildSettings(env: Record<string, string | undefined>, context: BuildContext): BuildSettings {
  return { apiBaseUrl: apiBaseUrl(env.API_BASE_URL, context), roster: agentRoster(env.AGENT_ROSTER, context) };
}
