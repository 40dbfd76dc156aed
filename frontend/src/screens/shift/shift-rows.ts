import { nextTask } from '@/client/next-task';
import type { Transaction } from '@/client/records';
import { channelLabel } from '@/formats/channels';
import { formatMoney, formatTime } from '@/formats/format';
import { badgeClasses, cn, plainTableCellClasses, plainTableRowClasses, tableBodyClasses } from '@/kit';
import { SHIFT_COLUMNS } from './shift-columns';

/**
 * Rows in one block of the shift table. A block on screen is laid out whole,
 * so the frame that shows a list lays out the top block's rows; blocks of 200
 * made that frame and the refresh after a payment slower in Chromium than the
 * work the browser does for each of 200 blocks of 50 in every frame. Blocks
 * of 50 on top and of 100 or 200 from the 200th row down cut what a payment
 * costs Chromium beside 10,000 rows by a tenth, but WebKit drew the whole
 * list 1.3 to 2 times as slowly with them.
 */
export const ROWS_PER_BLOCK = 50;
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
// block is taken to be 1,850 px high (50 rows of 37 px, unless a long name
// wraps); after that the browser keeps the height it last had. Every block
// but the last keeps the line under its last row.
const BLOCK = tableBodyClasses(
  'flow-root [contain-intrinsic-height:auto_1850px] [content-visibility:auto] not-last:[&_tr:last-child]:border-b',
);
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
 * Which block, counted from the bottom of a list of `total` rows, holds the
 * row at `index`, and that block's rows. Counted from the bottom, where the
 * oldest payment is, a new payment on top changes the top block alone and
 * every other block keeps its rows.
 */
export function blockOf(total: number, index: number) {
  const key = Math.floor((total - 1 - index) / ROWS_PER_BLOCK);
  return { key, start: Math.max(0, total - (key + 1) * ROWS_PER_BLOCK), end: total - key * ROWS_PER_BLOCK };
}

interface Block {
  element: HTMLTableSectionElement;
  /** The payments its rows show, in order. */
  rows: readonly Transaction[];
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
    const top = rows.length === 0 ? -1 : blockOf(rows.length, 0).key;
    // Blocks the new list has not got, and blocks that would show other
    // rows than the list's until their turn comes, go now. A block that
    // shows the last of its rows already, as the top block does when
    // payments come on top, gets the rows above those put in before its
    // first; the others are left as they are.
    for (const [key, block] of this.blocks) {
      const above = key > top ? -1 : this.rowsAbove(key, block);
      if (above < 0) {
        block.element.remove();
        this.blocks.delete(key);
        continue;
      }
      const start = Math.max(0, rows.length - (key + 1) * ROWS_PER_BLOCK);
      if (above > 0) block.element.prepend(...rows.slice(start, start + above).map((row) => this.rowElement(row)));
      block.rows = rows.slice(start, rows.length - key * ROWS_PER_BLOCK);
    }
    let end = 0;
    let added = 0;
    while (end < rows.length && added < FIRST_ROWS) {
      const next = blockOf(rows.length, end);
      if (!this.blocks.has(next.key)) {
        added += next.end - next.start;
        this.fillBlock(next.key, next.start, next.end);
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
      const started = performance.now();
      let end = this.shown;
      // A slice draws one block at least, whatever the clock says.
      do {
        const next = blockOf(this.rows.length, end);
        this.fillBlock(next.key, next.start, next.end);
        end = next.end;
      } while (end < this.rows.length && performance.now() - started < DRAW_SLICE_MS);
      this.shown = end;
      if (end < this.rows.length) await nextTask();
    }
  }

  /**
   * How many of the rows that the list shown has under `key` lie above
   * those `block` shows, the block's rows being the rest of them: 0 when the
   * block shows its rows already, -1 when it shows other rows.
   */
  private rowsAbove(key: number, block: Block): number {
    const start = Math.max(0, this.rows.length - (key + 1) * ROWS_PER_BLOCK);
    const end = this.rows.length - key * ROWS_PER_BLOCK;
    const above = end - start - block.rows.length;
    if (above < 0) return -1;
    for (let index = start + above; index < end; index += 1) {
      if (!sameRow(block.rows[index - start - above]!, this.rows[index]!)) return -1;
    }
    return above;
  }

  /** Puts the rows from `start` to `end` (not included) in a new block under `key`, after the block above it, unless there is one. */
  private fillBlock(key: number, start: number, end: number): void {
    if (this.blocks.has(key)) return;
    const rows = this.rows.slice(start, end);
    const body = element('tbody', 'table-body', BLOCK);
    body.setAttribute('role', 'rowgroup');
    body.append(...rows.map((row) => this.rowElement(row)));
    // After the block above it (newer payments), or first, under the head.
    const over = this.blocks.get(key + 1)?.element ?? this.table.tHead;
    this.table.insertBefore(body, over?.nextSibling ?? null);
    this.blocks.set(key, { element: body, rows });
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
