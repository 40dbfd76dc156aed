// Reads a JSON answer a piece at a time, so that a list of thousands of
// records never holds the page in one long parse. The top-level array is cut
// at the commas between its elements; each batch of whole elements is parsed
// by JSON.parse, which also checks everything between the cuts. An answer
// that is no array is gathered and parsed whole at the end, and so is read
// exactly as Response.json() reads it.

/** The text gathered before a batch of elements is parsed: a few hundred records, about a millisecond's parse. */
const BATCH_CHARS = 32_768;

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const OPEN_ARRAY = 0x5b;
const CLOSE_ARRAY = 0x5d;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;

/** JSON's own white space: blank, tab, line feed and carriage return, and nothing else. */
const isJsonBlank = (code: number) => code === 0x20 || code === 0x09 || code === 0x0a || code === 0x0d;
const BLANK_TEXT = /^[ \t\n\r]*$/;

/**
 * A JSON text fed in pieces split anywhere. `push` takes the next piece,
 * `end` says there is no more and gives the value. Every text JSON.parse
 * refuses fails here with a SyntaxError too, at the latest at `end`.
 */
export class JsonPieceReader {
  private mode: 'start' | 'array' | 'whole' | 'after' = 'start';
  /** Brackets and braces open at the scan's place; the top-level array's own counts as one. */
  private depth = 0;
  private inString = false;
  private escaped = false;
  /** The text of the array since the last cut, in pieces, and the commas of the top level in it. */
  private pending: string[] = [];
  private pendingLength = 0;
  private commas = 0;
  private parsedBatches = 0;
  private readonly elements: unknown[] = [];
  /** The whole text of an answer that is no array. */
  private readonly whole: string[] = [];

  push(text: string): void {
    let at = 0;
    if (this.mode === 'start') {
      while (at < text.length && isJsonBlank(text.charCodeAt(at))) at += 1;
      if (at === text.length) {
        this.whole.push(text);
        return;
      }
      if (text.charCodeAt(at) === OPEN_ARRAY) {
        this.mode = 'array';
        this.depth = 1;
        at += 1;
      } else {
        this.mode = 'whole';
      }
    }
    if (this.mode === 'whole') this.whole.push(text);
    else if (this.mode === 'after') this.trailing(text, at);
    else this.scan(text, at);
  }

  /** The elements of a top-level array parsed so far, in order; they stay in the value `end` gives. */
  get parsed(): readonly unknown[] {
    return this.elements;
  }

  end(): unknown {
    if (this.mode === 'array') throw new SyntaxError('The JSON text ends inside its array');
    if (this.mode === 'after') return this.elements;
    return JSON.parse(this.whole.join(''));
  }

  private scan(text: string, from: number): void {
    let start = from;
    let cut = -1;
    let commasAtCut = 0;
    for (let at = from; at < text.length; at += 1) {
      if (this.inString) {
        at = this.stringEnd(text, at);
        if (at === text.length) break;
        continue;
      }
      const code = text.charCodeAt(at);
      if (code === QUOTE) this.inString = true;
      else if (code === OPEN_ARRAY || code === OPEN_OBJECT) this.depth += 1;
      else if (code === CLOSE_ARRAY || code === CLOSE_OBJECT) {
        this.depth -= 1;
        if (this.depth === 0) {
          if (code !== CLOSE_ARRAY) throw new SyntaxError('The JSON array is closed by a brace');
          this.take(text.slice(start, at));
          this.parseBatch(true);
          this.mode = 'after';
          this.trailing(text, at + 1);
          return;
        }
      } else if (code === COMMA && this.depth === 1) {
        this.commas += 1;
        cut = at;
        commasAtCut = this.commas;
      }
    }
    if (cut >= 0 && this.pendingLength + cut - start >= BATCH_CHARS) {
      // The elements before the cut go to the parser; the comma itself
      // separates them from the rest.
      this.take(text.slice(start, cut));
      const rest = this.commas - commasAtCut;
      this.commas = commasAtCut - 1;
      this.parseBatch(false);
      this.commas = rest;
      start = cut + 1;
    }
    this.take(text.slice(start));
  }

  /**
   * Where the string the scan is in ends in `text`, from `at`: the place of
   * its closing quote, or the length of `text` if it goes on past it. Most of
   * a list is text in strings, so the quotes are found by indexOf rather than
   * character by character; a quote after an odd run of backslashes is part
   * of the string.
   */
  private stringEnd(text: string, at: number): number {
    let from = at;
    if (this.escaped) {
      this.escaped = false;
      from += 1;
    }
    for (;;) {
      const quote = text.indexOf('"', from);
      const end = quote < 0 ? text.length : quote;
      let backslashes = 0;
      while (end - backslashes - 1 >= from && text.charCodeAt(end - backslashes - 1) === BACKSLASH) backslashes += 1;
      if (quote < 0) {
        this.escaped = backslashes % 2 === 1;
        return text.length;
      }
      if (backslashes % 2 === 0) {
        this.inString = false;
        return quote;
      }
      from = quote + 1;
    }
  }

  private take(text: string): void {
    if (text === '') return;
    this.pending.push(text);
    this.pendingLength += text.length;
  }

  /** Parses the pending text: the commas counted in it plus one elements, or none for a blank `[]`. */
  private parseBatch(last: boolean): void {
    const text = this.pending.join('');
    const expected = last && this.parsedBatches === 0 && BLANK_TEXT.test(text) ? 0 : this.commas + 1;
    const batch = JSON.parse(`[${text}]`) as unknown[];
    // Only a missing element parses to fewer: "[1,]" ends in a blank batch.
    if (batch.length !== expected) throw new SyntaxError('A JSON array element is missing');
    for (const element of batch) this.elements.push(element);
    this.parsedBatches += 1;
    this.pending = [];
    this.pendingLength = 0;
    this.commas = 0;
  }

  private trailing(text: string, from: number): void {
    for (let at = from; at < text.length; at += 1) {
      if (!isJsonBlank(text.charCodeAt(at))) throw new SyntaxError('Unexpected text after the JSON array');
    }
  }
}
