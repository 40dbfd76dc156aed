// @vitest-environment node
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { DEV_API_BASE_URL, readBuildSettings } from './build-settings';

const DEMO = path.join(process.cwd(), 'frontend', 'rosters', 'demo.json');
const folder = mkdtempSync(path.join(tmpdir(), 'build-settings-'));
const ownRoster = path.join(folder, 'own.json');
writeFileSync(
  ownRoster,
  JSON.stringify({
    agents: [
      {
        userName: 'k.owusu',
        kdf: 'pbkdf2-sha256',
        iterations: 600_000,
        salt: btoa('fedcba9876543210'),
        digest: btoa('x'.repeat(32)),
      },
    ],
  }),
);
const demoCopy = path.join(folder, 'copy.json');
copyFileSync(DEMO, demoCopy);
const weakRoster = path.join(folder, 'weak.json');
writeFileSync(weakRoster, JSON.stringify({ agents: [{ userName: 'x', kdf: 'pbkdf2-sha256', iterations: 1000 }] }));

afterAll(() => rmSync(folder, { recursive: true, force: true }));

const development = { release: false, demoRoster: DEMO };
const release = { release: true, demoRoster: DEMO };
const HTTPS = 'https://collections.orvu.example';

describe('readBuildSettings', () => {
  it('falls back to the local service and the demo roster in a development build', () => {
    const settings = readBuildSettings({}, development);
    expect(settings.apiBaseUrl).toBe(DEV_API_BASE_URL);
    expect(settings.roster.agents.map((a) => a.userName)).toEqual(['e.kpodo']);
  });

  it('takes both settings as given in a release build', () => {
    const settings = readBuildSettings({ API_BASE_URL: HTTPS, AGENT_ROSTER: ownRoster }, release);
    expect(settings).toMatchObject({ apiBaseUrl: HTTPS, roster: { agents: [{ userName: 'k.owusu' }] } });
  });

  it.each([
    ['no address', { AGENT_ROSTER: ownRoster }, release, /release build needs API_BASE_URL/],
    ['an empty address', { API_BASE_URL: '', AGENT_ROSTER: ownRoster }, release, /needs API_BASE_URL/],
    ['no roster', { API_BASE_URL: HTTPS }, release, /release build needs AGENT_ROSTER/],
    ['the demo roster', { API_BASE_URL: HTTPS, AGENT_ROSTER: DEMO }, release, /demo agent/],
    ['a copy of the demo roster', { API_BASE_URL: HTTPS, AGENT_ROSTER: demoCopy }, release, /demo agent/],
    ['loopback http', { API_BASE_URL: DEV_API_BASE_URL, AGENT_ROSTER: ownRoster }, release, /no plain http/],
    ['http to another host', { API_BASE_URL: 'http://10.0.0.5' }, development, /must use https/],
    ['a missing roster file', { AGENT_ROSTER: path.join(folder, 'none.json') }, development, /cannot be read/],
    ['a roster with a weak entry', { AGENT_ROSTER: weakRoster }, development, /iterations must be/],
  ])('refuses %s', (_what, env, context, message) => {
    expect(() => readBuildSettings(env, context)).toThrow(message);
  });
});
