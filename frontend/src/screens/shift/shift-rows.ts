import { nextTask } from '@/client/next-task';
import type { Transaction } from '@/client/records';
import { channelLabel } from '@/formats/channels';
import { formatMoney, formatTime } from '@/formats/format';
import { badgeClasses, cn, plainTableCellClasses, plainTableRowClasses, tableBodyClasses } from '@/kit';
import { SHIFT_COLUMNS } from './shift-columns';

/**
 * Rows in one block near the top of the shift table. A block on screen is
 * laid out whole, so the frame that shows a list lays out the top block's
 * rows; blocks of 200 there made that frame and the refresh after a payment
 * slower.
 */
export const ROWS_PER_BLOCK = 50;
/**
 * Rows in one block further down. The browser looks at every block in every
 * frame (whether it is on screen, where a pointer is over it, what to paint),
 * so the 200 blocks of 50 of a list of 10,000 cost every frame of the desk,
 * long after the list was drawn; in blocks of 200 there are some 50, and a
 * payment beside the list costs Chromium a tenth less. A block scrolled into
 * view is laid out whole, so a large one costs that frame four times what a
 * small one does.
 */
export const ROWS_PER_FAR_BLOCK = 200;
/**
 * Rows at the top that stay in blocks of ROWS_PER_BLOCK: a block far
 * enough down to hold ROWS_PER_FAR_BLOCK never holds one of these, so the
 * blocks on screen when a list comes are small ones.
 */
export const NEAR_ROWS = 200;
/**
 * Rows drawn in the frame that brings a list. The table starts some 660 px
 * down the desk, so this fills the rest of a window 1080 px high.
 */
export const FIRST_ROWS = 12;
/**
 * The longest one slice of drawing runs. The frame after each slice costs
 * the page several milliseconds however few rows it added (painting, and
 * collecting the garbage of the rows' builders), so a few slices of this
 * length end the drawing far sooner than many short ones (10,000 rows in
 * slices of 12 ms took twice as long), and none comes near the 50 ms at which
 * a key or click waits noticeably.
 */
const DRAW_SLICE_MS = 24;

// A block off screen is skipped by the browser's style, layout and paint
// while its rows stay in the page, in reach of the browser's find (which
// draws a block when it finds something in it) and in the accessibility
// tree of a browser that keeps one from the start, as it does while a screen
// reader runs (Chromium leaves skipped rows out of a tree it builds later). A
// block on screen is laid out and painted on its own, so a row added to one
// block leaves the others as they were. Until it has been drawn once, a
// block is taken to be as high as its rows at 37 px each (unless a long name
// wraps): 1,850 px for 50, 7,400 px for 200; after that the browser keeps the
// height it last had. Every block but the last keeps the line under its last
// row.
const BLOCK = 'flow-root [content-visibility:auto] not-last:[&_tr:last-child]:border-b';
const BLOCKS = new Map([
  [ROWS_PER_BLOCK, tableBodyClasses(`${BLOCK} [contain-intrinsic-height:auto_1850px]`)],
  [ROWS_PER_FAR_BLOCK, tableBodyClasses(`${BLOCK} [contain-intrinsic-height:auto_7400px]`)],
]);
const ROW = plainTableRowClasses(SHIFT_COLUMNS);
// The patient's name is the one text of a row with no bound on its length: it
// wraps, within a word too, so a long name makes its row taller rather than
// push Amount and Status out of the card. An amount too long for its column
// wraps at its blank. The badge needs no clip of its own (nothing in it
// overflows): a clip with rounded corners would give each of thousands of
// badges a paint layer of its own.
const CELLS = [
  'text-slate-500',
  'min-w-40 font-medium whitespace-normal wrap-anywhere',
  '',
  'text-right whitespace-normal',
  '',
].map((className) => plainTableCellClasses(className));
const STATUS = cn(badgeClasses('outline'), 'overflow-visible border-emerald-200 bg-emerald-50 text-emerald-700');

/** Sets the texts of a copy of the template: the time, the name, the channel and the amount. */
function fillRow(row: HTMLTableRowElement, transaction: Transaction): void {
  let cell = row.firstChild!;
  for (const text of [
    formatTime(transaction.time),
    transaction.patientName,
    channelLabel(transaction.channel),
    formatMoney(transaction.amount),
  ]) {
    (cell.firstChild as Text).data = text;
    cell = cell.nextSibling!;
  }
}

/** An element as the interface kit draws it: named by its `data-slot`, with the kit's classes. */
function element<Name extends keyof HTMLElementTagNameMap>(name: Name, slot: string, className: string) {
  const made = document.createElement(name);
  made.dataset.slot = slot;
  made.className = className;
  return made;
}

/** A row of the shift table with empty cells, built once and copied for every payment. */
function rowTemplate(): HTMLTableRowElement {
  const row = element('tr', 'table-row', ROW);
  row.setAttribute('role', 'row');
  for (const className of CELLS) {
    const cell = element('td', 'table-cell', className);
    cell.setAttribute('role', 'cell');
    row.append(cell);
  }
  // The time, the name, the channel and the amount: each cell's text node.
  for (const cell of [...row.cells].slice(0, 4)) cell.append(document.createTextNode(''));
  const badge = element('span', 'badge', STATUS);
  badge.dataset.variant = 'outline';
  badge.textContent = '✓ Synced';
  row.cells[4]!.append(badge);
  return row;
}

/** Whether two answers describe a row the same way on screen. */
export function sameRow(a: Transaction, b: Transaction): boolean {
  return (
    a === b ||
    (a.time === b.time && a.patientName === b.patientName && a.channel === b.channel && a.amount === b.amount)
  );
}

/**
 * The block that holds the row `bottom` rows up from the bottom of a list of
 * `total` rows: its first row counted from the bottom (its key) and the rows
 * it holds when full. Counted from the bottom, where the oldest payment is, a
 * new payment on top changes the top block alone and every other block keeps
 * its rows, except that once in ROWS_PER_FAR_BLOCK payments the small blocks
 * furthest from the top come far enough down to make one large block.
 */
function blockAt(total: number, bottom: number): { key: number; size: number } {
  const far = Math.floor(Math.max(0, total - NEAR_ROWS) / ROWS_PER_FAR_BLOCK) * ROWS_PER_FAR_BLOCK;
  const size = bottom < far ? ROWS_PER_FAR_BLOCK : ROWS_PER_BLOCK;
  return { key: bottom - (bottom % size), size };
}

/** The block that holds the row at `index` of a list of `total` rows, and that block's rows. */
export function blockOf(total: number, index: number) {
  const { key, size } = blockAt(total, total - 1 - index);
  return { key, size, start: Math.max(0, total - key - size), end: total - key };
}

interface Block {
  element: HTMLTableSectionElement;
  /** The rows it holds when full. */
  size: number;
  /** The payments its rows show, in order. */
  rows: readonly Transaction[];
  /** Whether it shows every row of its place in the list it was drawn for; a large block is drawn in pieces. */
  whole: boolean;
}

/**
 * The rows of the shift table, put in the page by hand rather than by React,
 * whose drawing of 10,000 rows took over a second: each block a table body of
 * its own, each row a copy of one template with its texts set (never parsed
 * as markup). The rows follow the table's head, and React draws nothing else
 * in the table but the one row of an empty shift.
 *
 * A list is drawn from the top: in the call that brings it, the blocks that
 * hold the first FIRST_ROWS rows not drawn before, so that a list fetched
 * after a payment is shown whole at once with the new row on top, and a list
 * of other rows shows its top rows at once; the rest follows in slices of a
 * few milliseconds, each in a task of its own. A block whose rows show what
 * they showed is left alone, and a payment that the list before held
 * unchanged (the same object: the client keeps those) keeps its row.
 */
export class ShiftRows {
  private rows: readonly Transaction[] = [];
  /** Rows of `rows`, from the top, in the page. */
  private shown = 0;
  private readonly blocks = new Map<number, Block>();
  /** The row drawn for each payment still listed. */
  private readonly drawn = new WeakMap<Transaction, HTMLTableRowElement>();
  private template: HTMLTableRowElement | undefined;
  /** Counts lists shown, so that the slices of a list replaced stop. */
  private generation = 0;

  constructor(private readonly table: HTMLTableElement) {}

  /** Shows `rows` in place of the list shown so far. */
  show(rows: readonly Transaction[]): void {
    this.generation += 1;
    this.rows = rows;
    // Blocks the new list has not got, and blocks that would show other
    // rows than the list's until their turn comes, go now. A block that
    // shows the last of its rows already, as the top block does when
    // payments come on top, gets the rows above those put in before its
    // first; the others are left as they are.
    for (const [key, block] of this.blocks) {
      const above = this.rowsAbove(key, block);
      if (above < 0) {
        block.element.remove();
        this.blocks.delete(key);
        continue;
      }
      const start = Math.max(0, rows.length - key - block.size);
      if (above > 0) block.element.prepend(...rows.slice(start, start + above).map((row) => this.rowElement(row)));
      block.rows = rows.slice(start, rows.length - key);
    }
    let end = 0;
    let added = 0;
    while (end < rows.length && added < FIRST_ROWS) {
      const next = blockOf(rows.length, end);
      if (!this.blocks.has(next.key)) {
        added += next.end - next.start;
        this.fillBlock(next);
      }
      end = next.end;
    }
    this.shown = end;
    if (end < rows.length) void this.drawTheRest(this.generation);
  }

  /** Stops drawing: the table is leaving the page. */
  stop(): void {
    this.generation += 1;
  }

  private async drawTheRest(generation: number): Promise<void> {
    // The frame with the top rows comes first.
    await nextTask();
    while (generation === this.generation && this.shown < this.rows.length) {
      // One piece at least in every slice, however slow the clock says it runs.
      const started = performance.now();
      do this.drawPiece();
      while (this.shown < this.rows.length && performance.now() - started < DRAW_SLICE_MS);
      if (this.shown < this.rows.length) await nextTask();
    }
  }

  /**
   * Puts the next ROWS_PER_BLOCK rows at most of those not drawn yet in the
   * page: in a new block, or under the rows of a large block begun before.
   */
  private drawPiece(): void {
    const place = blockOf(this.rows.length, this.shown);
    const block = this.blocks.get(place.key);
    if (block === undefined) {
      this.fillBlock(place, Math.min(place.end, place.start + ROWS_PER_BLOCK));
    } else if (!block.whole) {
      const from = place.start + block.rows.length;
      const rows = this.rows.slice(from, Math.min(place.end, from + ROWS_PER_BLOCK));
      block.element.append(...rows.map((row) => this.rowElement(row)));
      block.rows = [...block.rows, ...rows];
      block.whole = block.rows.length === place.end - place.start;
    }
    const drawn = this.blocks.get(place.key)!;
    this.shown = drawn.whole ? place.end : place.start + drawn.rows.length;
  }

  /**
   * How many of the rows that the list shown has in the block under `key`
   * lie above those `block` shows, the block's rows being the rest of them:
   * 0 when the block shows its rows already, -1 when it shows other rows or
   * the list has no such block.
   */
  private rowsAbove(key: number, block: Block): number {
    const total = this.rows.length;
    if (key >= total || !block.whole) return -1;
    const place = blockAt(total, key);
    if (place.key !== key || place.size !== block.size) return -1;
    const start = Math.max(0, total - key - block.size);
    const end = total - key;
    const above = end - start - block.rows.length;
    if (above < 0) return -1;
    for (let index = start + above; index < end; index += 1) {
      if (!sameRow(block.rows[index - start - above]!, this.rows[index]!)) return -1;
    }
    return above;
  }

  /**
   * Puts the rows of `place` down to `end` (not included; all of them
   * unless given) in a new block under its key, after the block above it,
   * unless there is one.
   */
  private fillBlock({ key, size, start, end: last }: ReturnType<typeof blockOf>, end = last): void {
    if (this.blocks.has(key)) return;
    const rows = this.rows.slice(start, end);
    const body = element('tbody', 'table-body', BLOCKS.get(size)!);
    body.setAttribute('role', 'rowgroup');
    body.append(...rows.map((row) => this.rowElement(row)));
    // After the block above it (newer payments), or first, under the head.
    const over = this.blocks.get(key + size)?.element ?? this.table.tHead;
    this.table.insertBefore(body, over?.nextSibling ?? null);
    this.blocks.set(key, { element: body, size, rows, whole: end === last });
  }

  private rowElement(row: Transaction): HTMLTableRowElement {
    let drawn = this.drawn.get(row);
    if (drawn === undefined) {
      this.template ??= rowTemplate();
      drawn = this.template.cloneNode(true) as HTMLTableRowElement;
      fillRow(drawn, row);
      this.drawn.set(row, drawn);
    }
    return drawn;
  }
}
