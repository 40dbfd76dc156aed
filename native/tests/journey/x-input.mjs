// Real pointer and keyboard input into the desk window through the X server
// (XTEST, by xdotool), for what WebKitGTK 6.0's WebDriver cannot do itself.
// Page coordinates come from WebDriver; the window's place on the screen and
// the height of its menu bar from X.
import { spawnSync } from 'node:child_process';
import { waitFor } from './webdriver-client.mjs';

function xdotool(...args) {
  const run = spawnSync('xdotool', args, { encoding: 'utf8', timeout: 10_000 });
  if (run.status !== 0) {
    throw new Error(`xdotool ${args.join(' ')}: ${run.error?.message ?? run.stderr.trim() ?? `status ${run.status}`}`);
  }
  return run.stdout;
}

/** The visible window titled exactly `title`, once there is one (up to `limitMs`). */
export function findWindow(title, limitMs = 10_000) {
  const pattern = `^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
  return waitFor(
    `an X window titled ${title}`,
    () => {
      const run = spawnSync('xdotool', ['search', '--onlyvisible', '--name', pattern], {
        encoding: 'utf8',
        timeout: 5_000,
      });
      return run.stdout.split('\n').filter(Boolean)[0];
    },
    limitMs,
  );
}

/** Keyboard and pointer of the X screen, aimed at the web page of window `id`. */
export class DeskInput {
  constructor(session, windowId) {
    this.session = session;
    this.windowId = windowId;
  }

  /**
   * Where the page's (0, 0) is on the screen: the page fills the window
   * below the menu bar, so the bar is the window's height less the page's.
   */
  async pageOrigin() {
    const shell = Object.fromEntries(
      xdotool('getwindowgeometry', '--shell', this.windowId)
        .split('\n')
        .filter(Boolean)
        .map((line) => line.split('=')),
    );
    const page = await this.session.run(() => ({ width: innerWidth, height: innerHeight }));
    return {
      x: Number(shell.X) + Number(shell.WIDTH) - page.width,
      y: Number(shell.Y) + Number(shell.HEIGHT) - page.height,
    };
  }

  /** Brings `element` into view and clicks the middle of it with the first button. */
  async click(element) {
    const box = await this.session.run((e) => {
      e.scrollIntoView({ block: 'center', inline: 'nearest' });
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width };
    }, element);
    if (box.width === 0) throw new Error('the element to click is not drawn');
    const origin = await this.pageOrigin();
    xdotool('mousemove', String(Math.round(origin.x + box.x)), String(Math.round(origin.y + box.y)), 'click', '1');
  }

  /**
   * Clicks into the field, selects what it holds and deletes it, then types
   * `text` one key at a time, each once the page has seen the one before, as
   * a person types. A burst of synthetic keys can lose some on its way
   * through X and GTK under load; a key that never arrives fails the fill.
   */
  async fill(field, text) {
    await this.click(field);
    await waitFor('the focus in the field', () => this.session.run((e) => document.activeElement === e, field), 5_000);
    xdotool('key', '--clearmodifiers', 'ctrl+a', 'BackSpace');
    const reads = (wanted) => () => this.session.run((e, value) => e.value === value, field, wanted);
    await waitFor('the field to empty', reads(''), 5_000);
    for (let i = 0; i < text.length; i += 1) {
      xdotool('type', '--clearmodifiers', '--', text[i]);
      await waitFor(`the field to read ${JSON.stringify(text.slice(0, i + 1))}`, reads(text.slice(0, i + 1)), 5_000);
    }
  }

  /** Presses and releases one key (an X keysym name such as Return) where the focus is. */
  key(name) {
    xdotool('key', '--clearmodifiers', name);
  }

  /** The process id the window names as its owner (_NET_WM_PID). */
  windowPid() {
    return Number(xdotool('getwindowpid', this.windowId).trim());
  }

  /** Gives the window the keyboard and presses Ctrl+Q, the application menu's Quit. */
  quit() {
    xdotool('windowfocus', '--sync', this.windowId, 'key', '--clearmodifiers', 'ctrl+q');
  }

  /** Moves the pointer off the window, so no hover state shows in a screenshot. */
  parkPointer() {
    xdotool('mousemove', '1599', '999');
  }
}
