#!/usr/bin/env node
// Adds, changes, removes or lists the agents of an agent roster file: the
// user names that may open the desk, each with a salted PBKDF2-SHA256 digest
// of the password. The password is read without echo on a terminal (asked
// twice), or as the first line of standard input otherwise, and is never
// written anywhere.
//
//   roster.mjs add    <roster.json> <user>   a new agent (creates the file)
//   roster.mjs set    <roster.json> <user>   a new password for an agent
//   roster.mjs remove <roster.json> <user>
//   roster.mjs list   <roster.json>
import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { pbkdf2Sync, randomBytes } from 'node:crypto';
import { readPassword } from './read-password.mjs';

// OWASP's 2023 figure for PBKDF2-HMAC-SHA256; the desk's build refuses fewer.
const ITERATIONS = 600_000;
const MIN_PASSWORD_LENGTH = 12;
const USAGE = 'usage: roster.mjs add|set|remove <roster.json> <user>\n       roster.mjs list <roster.json>';

class UsageError extends Error {}

function load(file, mustExist) {
  if (!existsSync(file)) {
    if (mustExist) throw new UsageError(`${file} does not exist`);
    return { agents: [] };
  }
  const roster = JSON.parse(readFileSync(file, 'utf8'));
  if (!Array.isArray(roster?.agents)) throw new UsageError(`${file} is not a roster: it has no "agents" array`);
  return roster;
}

function save(file, roster) {
  // Write beside the file and rename, so an interrupted run never leaves half a roster.
  const temporary = `${file}.${process.pid}.tmp`;
  writeFileSync(temporary, `${JSON.stringify(roster, null, 2)}\n`, { mode: 0o644 });
  renameSync(temporary, file);
}

export function hashEntry(userName, password, iterations = ITERATIONS) {
  const salt = randomBytes(16);
  const digest = pbkdf2Sync(password, salt, iterations, 32, 'sha256');
  return {
    userName,
    kdf: 'pbkdf2-sha256',
    iterations,
    salt: salt.toString('base64'),
    digest: digest.toString('base64'),
  };
}

function checkUserName(userName) {
  if (typeof userName !== 'string' || userName.trim() === '' || userName.trim() !== userName) {
    throw new UsageError('the user name must not be empty or have blanks around it');
  }
}

async function newPassword() {
  const password = await readPassword('Password: ', 'Repeat password: ');
  if ([...password].length < MIN_PASSWORD_LENGTH) {
    throw new UsageError(`the password must have at least ${MIN_PASSWORD_LENGTH} characters`);
  }
  return password;
}

async function main([command, file, userName, ...rest]) {
  if (file === undefined || rest.length > 0) throw new UsageError(USAGE);
  if (command === 'list') {
    for (const agent of load(file, true).agents) console.log(agent.userName);
    return;
  }
  if (!['add', 'set', 'remove'].includes(command)) throw new UsageError(USAGE);
  checkUserName(userName);
  const roster = load(file, command !== 'add');
  const index = roster.agents.findIndex((agent) => agent.userName === userName);
  if (command === 'add' && index >= 0) throw new UsageError(`agent "${userName}" is already in ${file}; use set`);
  if (command !== 'add' && index < 0) throw new UsageError(`agent "${userName}" is not in ${file}`);
  if (command === 'remove') {
    roster.agents.splice(index, 1);
  } else {
    const entry = hashEntry(userName, await newPassword());
    if (index >= 0) roster.agents[index] = entry;
    else roster.agents.push(entry);
  }
  save(file, roster);
  console.error(`${command === 'remove' ? 'removed' : 'saved'} agent "${userName}" in ${file}`);
}

main(process.argv.slice(2)).catch((error) => {
  const expected = error instanceof UsageError || error?.usage === true;
  console.error(`roster: ${expected ? error.message : (error?.stack ?? error)}`);
  process.exit(expected ? 2 : 1);
});
