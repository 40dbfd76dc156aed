import { nextTask } from '@/client/next-task';
import type { Transaction } from '@/client/records';
import { channelLabel } from '@/formats/channels';
import { formatMoney, formatTime } from '@/formats/format';
import { badgeClasses, cn, plainTableCellClasses, plainTableRowClasses, tableBodyClasses } from '@/kit';
import { SHIFT_COLUMNS } from './shift-columns';

/** Rows in one block of the shift table. */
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
// block is taken to be 1,850 px high (a row is 37 px high unless a long name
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

/** Whether two answers describe a row the same way on screen. */
export function sameRow(a: Transaction, b: Transaction): boolean {
  return (
    a === b ||
    (a.time === b.time && a.patientName === b.patientName && a.channel === b.channel && a.amount === b.amount)
  );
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

interface DrawnRow {
  transaction: Transaction;
  element: HTMLTableRowElement;
}

interface Block {
  element: HTMLTableSectionElement;
  /** The transaction ids of its rows, in order. */
  ids: string[];
}

/**
 * The rows of the shift table, put in the page by hand rather than by React,
 * whose drawing of 10,000 rows took over a second: each block a table body of
 * its own, each row a copy of one template with its texts set (never parsed
 * as markup). The rows follow the table's head, and React draws nothing else
 * in the table but the one row of an empty shift.
 *
 * A list is drawn from the top: in the call that brings it, the rows already
 * drawn for the list before plus FIRST_ROWS new ones, so that a list fetched
 * after a payment is shown whole at once with the new row on top, and a list
 * of other rows shows its top rows at once; the rest follows in slices of a
 * few milliseconds, each in a task of its own. A row whose payment is shown
 * the same way keeps its element from one list to the next, and a block
 * whose rows are all kept is left alone.
 */
export class ShiftRows {
  private rows: readonly Transaction[] = [];
  /** Rows of `rows`, from the top, in the page. */
  private shown = 0;
  /** Every row element built and not yet forgotten, by transaction id. */
  private drawn = new Map<string, DrawnRow>();
  private readonly blocks = new Map<number, Block>();
  /** Counts lists shown, so that the slices of a list replaced stop. */
  private generation = 0;
  private template: HTMLTableRowElement | undefined;

  constructor(private readonly table: HTMLTableElement) {}

  /** Shows `rows` in place of the list shown so far. */
  show(rows: readonly Transaction[]): void {
    this.generation += 1;
    this.rows = rows;
    const end = this.drawableAtOnce();
    const top = rows.length === 0 ? -1 : blockOf(rows.length, 0).key;
    const lowest = end === 0 ? top + 1 : blockOf(rows.length, end - 1).key;
    for (const [key, block] of this.blocks) {
      if (key > top || key < lowest) {
        block.element.remove();
        this.blocks.delete(key);
      }
    }
    this.place(0, end);
    this.shown = end;
    if (end < rows.length) void this.drawTheRest(this.generation);
    else this.forgetUnlisted();
  }

  /** Stops drawing: the table is leaving the page. */
  stop(): void {
    this.generation += 1;
  }

  /** How many rows from the top can be drawn now: those drawn before and FIRST_ROWS more. */
  private drawableAtOnce(): number {
    let missing = 0;
    for (let index = 0; index < this.rows.length; index += 1) {
      const row = this.rows[index]!;
      const drawn = this.drawn.get(row.id);
      if (drawn === undefined || !sameRow(drawn.transaction, row)) {
        missing += 1;
        if (missing > FIRST_ROWS) return index;
      }
    }
    return this.rows.length;
  }

  private async drawTheRest(generation: number): Promise<void> {
    // The frame with the top rows comes first.
    await nextTask();
    while (generation === this.generation && this.shown < this.rows.length) {
      const started = performance.now();
      let end = this.shown;
      while (end < this.rows.length && performance.now() - started < DRAW_SLICE_MS) {
        const next = blockOf(this.rows.length, end).end;
        this.place(end, next);
        end = next;
      }
      this.shown = end;
      if (end < this.rows.length) await nextTask();
    }
    if (generation === this.generation) this.forgetUnlisted();
  }

  /** Puts the rows from `start` to `end` (not included) in their blocks, each block with its rows above `end`. */
  private place(start: number, end: number): void {
    for (let index = start; index < end;) {
      const { key, start: first, end: last } = blockOf(this.rows.length, index);
      this.fillBlock(key, first, Math.min(last, end));
      index = last;
    }
  }

  private fillBlock(key: number, start: number, end: number): void {
    let block = this.blocks.get(key);
    const rows = this.rows.slice(start, end);
    if (block !== undefined && this.keeps(block, rows)) return;
    if (block === undefined) {
      const body = element('tbody', 'table-body', BLOCK);
      body.setAttribute('role', 'rowgroup');
      const above = this.blocks.get(key + 1)?.element ?? this.table.tHead;
      this.table.insertBefore(body, above?.nextSibling ?? null);
      block = { element: body, ids: [] };
      this.blocks.set(key, block);
    }
    block.element.replaceChildren(...rows.map((row) => this.rowElement(row)));
    block.ids = rows.map((row) => row.id);
  }

  /** Whether `block` shows `rows` already; the rows it keeps take the new answers. */
  private keeps(block: Block, rows: readonly Transaction[]): boolean {
    if (block.ids.length !== rows.length) return false;
    for (let index = 0; index < rows.length; index += 1) {
      const row = rows[index]!;
      const drawn = block.ids[index] === row.id ? this.drawn.get(row.id) : undefined;
      if (drawn === undefined || !sameRow(drawn.transaction, row)) return false;
    }
    for (const row of rows) this.drawn.get(row.id)!.transaction = row;
    return true;
  }

  private rowElement(row: Transaction): HTMLTableRowElement {
    const drawn = this.drawn.get(row.id);
    if (drawn !== undefined && sameRow(drawn.transaction, row)) {
      drawn.transaction = row;
      return drawn.element;
    }
    this.template ??= rowTemplate();
    const copy = this.template.cloneNode(true) as HTMLTableRowElement;
    fillRow(copy, row);
    this.drawn.set(row.id, { transaction: row, element: copy });
    return copy;
  }

  /** Lets go of the rows of earlier lists once the list shown is drawn whole. */
  private forgetUnlisted(): void {
    if (this.drawn.size <= this.rows.length) return;
    const kept = new Map<string, DrawnRow>();
    for (const row of this.rows) kept.set(row.id, this.drawn.get(row.id)!);
    this.drawn = kept;
  }
}
