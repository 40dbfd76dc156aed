// @vitest-environment node
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createCredentialCheck } from '../../frontend/src/auth/credential-check';
import { parseRoster } from '../../frontend/src/auth/roster';

const here = path.dirname(fileURLToPath(import.meta.url));
const COMMAND = path.join(here, 'roster.mjs');
const PASSWORD = 'correct horse battery';

let folder;
let file;

// Each run of the command derives a 600,000-round key, as does each check in
// the test's own process: about a second each on an idle machine, many more on
// a busy one. A test runs the command up to six times and checks twice.
const RUN_LIMIT_MS = 30_000;
const TEST_LIMIT_MS = 8 * RUN_LIMIT_MS;

function roster(...args) {
  const input = args.at(-1)?.input;
  const words = input === undefined ? args : args.slice(0, -1);
  return spawnSync(process.execPath, [COMMAND, ...words], {
    input: input ?? '',
    encoding: 'utf8',
    timeout: RUN_LIMIT_MS,
  });
}

const agentsIn = () => JSON.parse(readFileSync(file, 'utf8')).agents;

beforeEach(() => {
  folder = mkdtempSync(path.join(tmpdir(), 'roster-'));
  file = path.join(folder, 'agents.json');
});

afterEach(() => {
  rmSync(folder, { recursive: true, force: true });
});

describe('roster command', { timeout: TEST_LIMIT_MS }, () => {
  it('adds an agent whose password the desk’s check then accepts, with no plaintext in the file', async () => {
    const result = roster('add', file, 'k.owusu', { input: `${PASSWORD}\n` });
    expect(result.status).toBe(0);
    const text = readFileSync(file, 'utf8');
    expect(text).not.toContain(PASSWORD);
    const parsed = parseRoster(text);
    expect(parsed.agents.map((a) => [a.userName, a.iterations])).toEqual([['k.owusu', 600000]]);
    const check = createCredentialCheck(parsed);
    expect(await check('k.owusu', PASSWORD)).toBe(true);
    expect(await check('k.owusu', `${PASSWORD}!`)).toBe(false);
  });

  it('changes, lists and removes agents, each salt its own', () => {
    roster('add', file, 'k.owusu', { input: PASSWORD });
    roster('add', file, 'a.mensah', { input: PASSWORD });
    const [before] = agentsIn();
    expect(roster('set', file, 'k.owusu', { input: 'a different passphrase' }).status).toBe(0);
    const [after, other] = agentsIn();
    expect(after.userName).toBe('k.owusu');
    expect(after.digest).not.toBe(before.digest);
    expect(other.salt).not.toBe(after.salt);
    expect(roster('list', file).stdout).toBe('k.owusu\na.mensah\n');
    expect(roster('remove', file, 'k.owusu').status).toBe(0);
    expect(agentsIn().map((a) => a.userName)).toEqual(['a.mensah']);
  });

  it.each([
    ['an agent added twice', ['add', 'k.owusu'], PASSWORD, /already in .*use set/],
    ['a change to an unknown agent', ['set', 'nobody'], PASSWORD, /"nobody" is not in/],
    ['a short password', ['add', 'b.boateng'], 'short\n', /at least 12 characters/],
    ['a user name with blanks around it', ['add', ' b.boateng'], PASSWORD, /blanks/],
    ['an unknown command', ['rename', 'k.owusu'], '', /usage:/],
  ])('refuses %s with exit status 2 and leaves the file alone', (_what, [command, user], input, message) => {
    roster('add', file, 'k.owusu', { input: PASSWORD });
    const before = readFileSync(file, 'utf8');
    const result = roster(command, file, user, { input });
    expect(result.status).toBe(2);
    expect(result.stderr).toMatch(message);
    expect(readFileSync(file, 'utf8')).toBe(before);
  });

  it('refuses a file that is not a roster', () => {
    writeFileSync(file, '{"users":[]}');
    const result = roster('add', file, 'k.owusu', { input: PASSWORD });
    expect(result.status).toBe(2);
    expect(result.stderr).toMatch(/not a roster/);
  });
});

describe('demo roster', { timeout: TEST_LIMIT_MS }, () => {
  it('lets the demo agent in with the demo password', async () => {
    const demo = parseRoster(readFileSync(path.join(here, '../../frontend/rosters/demo.json'), 'utf8'));
    expect(await createCredentialCheck(demo)('e.kpodo', 'zuvo-demo-2026')).toBe(true);
  });
});
