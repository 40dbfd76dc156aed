// Reads a password for the roster command. On a terminal the characters are
// not echoed and the password is asked twice; from a pipe (scripts, tests)
// the first line of standard input is the password.

function readLineFromPipe() {
  return new Promise((resolve, reject) => {
    let text = '';
    process.stdin.setEncoding('utf8');
    process.stdin.on('data', (chunk) => {
      text += chunk;
    });
    process.stdin.on('end', () => resolve(text.split(/\r?\n/)[0] ?? ''));
    process.stdin.on('error', reject);
  });
}

function readHidden(prompt) {
  return new Promise((resolve, reject) => {
    const input = process.stdin;
    let text = '';
    const finish = (error) => {
      input.setRawMode(false);
      input.pause();
      input.removeListener('data', onData);
      process.stderr.write('\n');
      if (error) reject(error);
      else resolve(text);
    };
    const onData = (chunk) => {
      for (const character of chunk) {
        if (character === '\r' || character === '\n') return finish();
        if (character === '\u0003' || character === '\u0004')
          return finish(Object.assign(new Error('cancelled'), { usage: true }));
        if (character === '\u007f' || character === '\b') text = [...text].slice(0, -1).join('');
        else if (character >= ' ') text += character;
      }
    };
    process.stderr.write(prompt);
    input.setEncoding('utf8');
    input.setRawMode(true);
    input.resume();
    input.on('data', onData);
  });
}

/** The password: asked twice without echo on a terminal, else the first piped line. */
export async function readPassword(prompt, confirmPrompt) {
  if (!process.stdin.isTTY) return readLineFromPipe();
  const first = await readHidden(prompt);
  const second = await readHidden(confirmPrompt);
  if (first !== second) throw Object.assign(new Error('the two passwords differ'), { usage: true });
  return first;
}
