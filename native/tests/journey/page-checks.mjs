// Checks that read the page as WebKit has drawn it: its locale formats, its
// fonts and its layout. Each page function runs inside the window and must
// stand alone (it is sent as text).
import { MONEY_EXAMPLES, TIME_EXAMPLES } from './desk-texts.mjs';

/** The display rules' examples through WebKit's Intl with the desk's options. */
export async function assertTextsInWebKit(session) {
  const got = await session.run(
    (moneyValues, times) => {
      const money = new Intl.NumberFormat('en-GH', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
      const clock = new Intl.DateTimeFormat('en-GB', { hour: '2-digit', minute: '2-digit', second: '2-digit' });
      return {
        money: moneyValues.map((v) => money.format(v)),
        times: times.map((t) => clock.format(typeof t === 'string' ? new Date(t) : new Date(...t))),
      };
    },
    MONEY_EXAMPLES.map(([value]) => value),
    TIME_EXAMPLES.map(([value]) => value),
  );
  const wrong = [
    ...MONEY_EXAMPLES.map(([value, text], i) => [value, text, got.money[i]]),
    ...TIME_EXAMPLES.map(([value, text], i) => [value, text, got.times[i]]),
  ].filter(([, text, shown]) => shown !== text);
  if (wrong.length > 0) {
    throw new Error(
      `WebKit formats differ: ${wrong.map(([v, t, s]) => `${JSON.stringify(v)} gave ${JSON.stringify(s)}, not ${t}`).join('; ')}`,
    );
  }
}

/**
 * Which Geist faces WebKit loaded, the computed families of the page and a
 * button, and whether a line set in the page's font measures differently from
 * the same line in the generic sans-serif fallback (it does only when the
 * Geist face is really used for drawing).
 */
export function fontReport(session) {
  return session.runAsync(async () => {
    await document.fonts.ready;
    const faces = [...document.fonts].filter((f) => f.family.replace(/["']/g, '') === 'Geist Variable');
    const width = (family) => {
      const probe = document.createElement('span');
      probe.textContent = 'Orvu Community Bank — GHS 1,234.50 · 09:05:07';
      probe.style.cssText = `position:absolute;visibility:hidden;white-space:nowrap;font:500 14px ${family}`;
      document.body.append(probe);
      const w = probe.getBoundingClientRect().width;
      probe.remove();
      return w;
    };
    const page = getComputedStyle(document.body).fontFamily;
    return {
      faces: faces.length,
      loadedGeist: faces.filter((f) => f.status === 'loaded').length,
      bodyFamily: page,
      buttonFamily: getComputedStyle(document.querySelector('button')).fontFamily,
      differsFromFallback: Math.abs(width(page) - width('sans-serif')) > 1,
    };
  });
}

/** Sizes and places of the page, its header and its four cards. */
export function layoutReport(session) {
  return session.run(() => {
    const root = document.documentElement;
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top + scrollY, width: r.width, height: r.height };
    };
    const cards = [...document.querySelectorAll('[data-slot="card"]')].map((card) => ({
      title: card.querySelector('[data-slot="card-title"]')?.textContent ?? '',
      shown: getComputedStyle(card).visibility === 'visible' && getComputedStyle(card).display !== 'none',
      ...box(card),
    }));
    // Anything drawn past the page's right or left edge.
    const outside = [...document.body.querySelectorAll('*')]
      .filter((e) => {
        const r = e.getBoundingClientRect();
        return r.width > 0 && (r.right > root.clientWidth + 0.5 || r.left < -0.5);
      })
      .map((e) => `${e.tagName.toLowerCase()}.${String(e.className).split(' ').slice(0, 3).join('.')}`);
    const lookup = cards.find((c) => c.title === 'Invoice Lookup');
    const receipt = cards.find((c) => c.title === 'Receipt');
    return {
      innerWidth,
      innerHeight,
      clientWidth: root.clientWidth,
      scrollWidth: root.scrollWidth,
      header: box(document.querySelector('header')),
      signOut: box([...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Sign out')),
      cards,
      outside,
      beside: Boolean(lookup && receipt && Math.abs(lookup.top - receipt.top) < 1 && receipt.left > lookup.right),
    };
  });
}

const CARD_TITLES = ['Invoice Lookup', 'Record Payment', 'Receipt', 'Shift Transactions'];

/** No sideways overflow, the header's controls and all four cards inside the page's width. */
export function assertLayout(layout, width) {
  const problems = [];
  if (layout.innerWidth !== width) problems.push(`page is ${layout.innerWidth} wide, not ${width}`);
  if (layout.scrollWidth > layout.clientWidth) {
    problems.push(`scrolls sideways: ${layout.scrollWidth} > ${layout.clientWidth}`);
  }
  if (layout.outside.length > 0) problems.push(`drawn past the edge: ${layout.outside.slice(0, 5).join(', ')}`);
  if (layout.signOut.right > layout.clientWidth || layout.signOut.width === 0) problems.push('"Sign out" is cut off');
  const titles = layout.cards.map((c) => c.title);
  if (JSON.stringify(titles) !== JSON.stringify(CARD_TITLES)) problems.push(`cards ${JSON.stringify(titles)}`);
  for (const card of layout.cards) {
    if (!card.shown || card.width < 200 || card.height < 50 || card.left < 0 || card.right > layout.clientWidth) {
      problems.push(`card ${card.title} at ${JSON.stringify(card)}`);
    }
  }
  // The two columns come at 64rem (1024px) of viewport width, scroll bar included.
  const beside = layout.innerWidth >= 1024;
  if (layout.beside !== beside) problems.push(`receipt card ${layout.beside ? 'beside' : 'below'} the lookup card`);
  const firstRow = layout.cards.find((c) => c.title === 'Invoice Lookup');
  if (firstRow && firstRow.top >= layout.innerHeight) problems.push('the lookup card starts below the window');
  if (problems.length > 0) throw new Error(`layout at ${width}: ${problems.join('; ')}`);
}
