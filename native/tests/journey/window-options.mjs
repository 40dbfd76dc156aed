// The command line of a program that drives the desk's window from outside
// (the agent's journey, the shift list bench): the programs it starts and the
// folder for its logs. With no X display the program runs itself again under
// a virtual X server (xvfb-run), on a screen of 1600x1000.
import { spawnSync } from 'node:child_process';
import { parseArgs } from 'node:util';

/** The options of `program`; exits with its usage when one is missing, and with xvfb-run's status under it. */
export function windowOptions(program) {
  const { values } = parseArgs({
    options: {
      app: { type: 'string' },
      service: { type: 'string' },
      authority: { type: 'string' },
      out: { type: 'string' },
      driver: { type: 'string', default: '/usr/bin/WebKitWebDriver' },
    },
  });
  if (!values.app || !values.service || !values.authority || !values.out) {
    console.error(
      `usage: ${program} --app <zuvo-agent-webdriver> --service <zuvo-collections> --authority <authority.sh> --out <dir>`,
    );
    process.exit(2);
  }
  if (!process.env.DISPLAY) {
    const args = ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, ...process.argv.slice(1)];
    process.exit(spawnSync('xvfb-run', args, { stdio: 'inherit' }).status ?? 1);
  }
  return values;
}
