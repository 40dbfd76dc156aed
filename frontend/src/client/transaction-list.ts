// The day's transaction list, read and checked away from the page's own
// thread. A busy shift's list runs to megabytes and tens of thousands of
// payments; what reaches the page is the checked list told as its changes
// from the list read before it, so that the payments a refresh leaves as
// they were keep their objects and cost the page nothing.
import { JsonPieceReader } from './json-piece-reader';
import { isTransaction } from './record-checks';
import type { Transaction } from './records';

/**
 * A stretch of a new list: the payments of the list before it from `from` to
 * `to` (not included), unchanged, or payments new to it (or changed).
 */
export type ListStretch = { from: number; to: number } | { added: Transaction[] };

/** The text of a list answer that is no list of payments, each under a reference of its own. */
export const NOT_A_TRANSACTION_LIST = 'The transaction list is not a list of payments';

/**
 * A list answer, given in pieces, read into a checked list of payments. On
 * the page's own thread (`inSlices`) the list is parsed and checked a batch
 * of elements at a time as the pieces come, so that no one piece takes long;
 * a worker has no page to keep answering and parses the whole text at once,
 * which is several times faster.
 */
export class TransactionListReader {
  private readonly json: JsonPieceReader | null;
  private readonly texts: string[] = [];
  private readonly decoder = new TextDecoder();
  private readonly ids = new Set<string>();
  private checked = 0;

  constructor(inSlices = true) {
    this.json = inSlices ? new JsonPieceReader() : null;
  }

  /** Takes the next bytes of the body; throws once what has come is no list of payments. */
  push(bytes: Uint8Array): void {
    const text = this.decoder.decode(bytes, { stream: true });
    if (this.json === null) {
      this.texts.push(text);
      return;
    }
    this.json.push(text);
    this.check(this.json.parsed);
  }

  /** The whole list; throws if the body was no JSON, or no list of payments. */
  end(): Transaction[] {
    const rest = this.decoder.decode();
    let value: unknown;
    if (this.json === null) {
      this.texts.push(rest);
      value = JSON.parse(this.texts.join(''));
    } else {
      this.json.push(rest);
      value = this.json.end();
    }
    if (!Array.isArray(value)) throw new TypeError(NOT_A_TRANSACTION_LIST);
    this.check(value);
    return value as Transaction[];
  }

  private check(parsed: readonly unknown[]): void {
    for (; this.checked < parsed.length; this.checked += 1) {
      const element = parsed[this.checked];
      if (!isTransaction(element) || this.ids.has(element.id)) throw new TypeError(NOT_A_TRANSACTION_LIST);
      this.ids.add(element.id);
    }
  }
}

/** Whether two payments are the same in every member the desk reads. */
export function sameTransaction(a: Transaction, b: Transaction): boolean {
  return (
    a.id === b.id &&
    a.invoiceId === b.invoiceId &&
    a.patientName === b.patientName &&
    a.patientId === b.patientId &&
    a.service === b.service &&
    a.channel === b.channel &&
    a.reference === b.reference &&
    Object.is(a.amount, b.amount) &&
    a.agent === b.agent &&
    a.time === b.time
  );
}

/**
 * `next` told as stretches of `previous`: runs of payments that stand in
 * `previous` in the same order and unchanged, and the payments between them.
 * A payment added on top of a list of thousands gives two stretches.
 */
export function listStretches(previous: readonly Transaction[], next: readonly Transaction[]): ListStretch[] {
  const places = new Map<string, number>();
  previous.forEach((transaction, place) => places.set(transaction.id, place));
  const stretches: ListStretch[] = [];
  let added: Transaction[] = [];
  for (let index = 0; index < next.length;) {
    const from = places.get(next[index]!.id);
    let to = from ?? 0;
    if (from !== undefined) {
      while (
        index + (to - from) < next.length &&
        to < previous.length &&
        previous[to]!.id === next[index + (to - from)]!.id &&
        sameTransaction(previous[to]!, next[index + (to - from)]!)
      )
        to += 1;
    }
    if (from === undefined || to === from) {
      added.push(next[index]!);
      index += 1;
      continue;
    }
    if (added.length > 0) stretches.push({ added });
    added = [];
    stretches.push({ from, to });
    index += to - from;
  }
  if (added.length > 0) stretches.push({ added });
  return stretches;
}

/**
 * The list that `stretches` tell of `previous`. Throws on a stretch that
 * `previous` does not hold, which only a list other than the one the
 * stretches were made from could give.
 */
export function applyStretches(previous: readonly Transaction[], stretches: readonly ListStretch[]): Transaction[] {
  const list: Transaction[] = [];
  for (const stretch of stretches) {
    if ('added' in stretch) {
      for (const transaction of stretch.added) list.push(transaction);
      continue;
    }
    if (!(stretch.from >= 0 && stretch.from < stretch.to && stretch.to <= previous.length))
      throw new RangeError('A stretch of the list lies outside the list it was made from');
    for (let place = stretch.from; place < stretch.to; place += 1) list.push(previous[place]!);
  }
  return list;
}

/** What the page sends the list reader: one answer's body, as it arrives. */
export type ListRequest =
  | { kind: 'begin'; job: number }
  | { kind: 'bytes'; job: number; bytes: Uint8Array }
  | { kind: 'end'; job: number }
  | { kind: 'cancel'; job: number };

/**
 * What the list reader answers for a body: the list as stretches of the last
 * list it answered, once the body has ended, or why it cannot be read, as
 * soon as that shows. A body cancelled or failed gets no further answer.
 */
export type ListAnswer =
  | { kind: 'list'; job: number; stretches: ListStretch[] }
  | { kind: 'failed'; job: number; error: 'SyntaxError' | 'TypeError'; message: string };

/**
 * The reading side: the bodies being read, by job, and the last list
 * answered, of which the next list answered is told as stretches. The page
 * keeps the same last list by applying every answer in the order given.
 */
export class TransactionLists {
  private readonly readers = new Map<number, TransactionListReader>();
  private last: Transaction[] = [];

  /** `inSlices`: on the page's own thread, as TransactionListReader says. */
  constructor(private readonly inSlices = true) {}

  /**
   * Reads `body` as the list of `job`, in pieces of at most `pieceBytes`,
   * waiting for `between()` after each: the list's answer, or why it is
   * none. A body that fails is not read further; a body lost on the way
   * fails the list with a TypeError, as `response.json()` would.
   */
  async read(
    job: number,
    body: ReadableStream<Uint8Array>,
    pieceBytes = Infinity,
    between: () => Promise<void> | void = () => undefined,
  ): Promise<ListAnswer | undefined> {
    this.handle({ kind: 'begin', job });
    const reader = body.getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        for (let at = 0; at < value.length; at += pieceBytes) {
          const failure = this.handle({ kind: 'bytes', job, bytes: value.subarray(at, at + pieceBytes) });
          if (failure !== undefined) {
            await reader.cancel().catch(() => undefined);
            return failure;
          }
          await between();
        }
      }
    } catch (error) {
      this.handle({ kind: 'cancel', job });
      return { kind: 'failed', job, error: 'TypeError', message: (error as Error).message };
    }
    return this.handle({ kind: 'end', job });
  }

  /** Handles one request; an answer once a body has ended, or as soon as it fails. */
  handle(request: ListRequest): ListAnswer | undefined {
    const { job } = request;
    switch (request.kind) {
      case 'begin':
        this.readers.set(job, new TransactionListReader(this.inSlices));
        return undefined;
      case 'cancel':
        this.readers.delete(job);
        return undefined;
      case 'bytes': {
        const reader = this.readers.get(job);
        try {
          reader?.push(request.bytes);
        } catch (error) {
          this.readers.delete(job);
          return failed(job, error as Error);
        }
        return undefined;
      }
      case 'end': {
        const reader = this.readers.get(job);
        this.readers.delete(job);
        if (reader === undefined) return undefined;
        let list: Transaction[];
        try {
          list = reader.end();
        } catch (error) {
          return failed(job, error as Error);
        }
        const stretches = listStretches(this.last, list);
        this.last = list;
        return { kind: 'list', job, stretches };
      }
    }
  }
}

/** The answer for a body that is no JSON (a SyntaxError) or no list of payments. */
function failed(job: number, error: Error): ListAnswer {
  return {
    kind: 'failed',
    job,
    error: error instanceof SyntaxError ? 'SyntaxError' : 'TypeError',
    message: error.message,
  };
}
