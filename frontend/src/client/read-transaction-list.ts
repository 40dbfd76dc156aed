// Reads the day's list away from the page's thread: a worker of its own
// fetches it and reads and checks it as it arrives, so that neither its body
// nor its parse nor its checks take the page's thread. Until that worker
// runs, or where none starts, the page fetches the list and reads it itself,
// in short slices.
import type { ListFetch, ListFetchAnswer } from './list-fetch';
import { sliceClock } from './next-task';
import type { Transaction } from './records';
import { applyStretches, TransactionLists } from './transaction-list';
import type { ListAnswer } from './transaction-list';

/**
 * The user timing mark set on the page when a list answer's head has come,
 * whichever thread fetched it: what the desk's own measurements of a long
 * list count from.
 */
export const LIST_ANSWER_MARK = 'transaction-list-answer';

/** The longest piece of a body read on the page's own thread at once: about a millisecond's work. */
const PAGE_PIECE_BYTES = 32_768;

/** One place that reads lists, and the last list it answered, which its next answer changes. */
interface ListReader {
  last: Transaction[];
}

interface Job {
  reader: ListReader;
  resolve(list: Transaction[]): void;
  reject(error: Error): void;
}

/** Lists awaited, by job. */
const jobs = new Map<number, Job>();
let lastJob = 0;

function nextJob(): number {
  lastJob += 1;
  return lastJob;
}

/** A promise of the list of `job`, read by `reader`, handled already since it can fail before anybody awaits it. */
function awaitList(job: number, reader: ListReader): Promise<Transaction[]> {
  const list = new Promise<Transaction[]>((resolve, reject) => jobs.set(job, { reader, resolve, reject }));
  list.catch(() => undefined);
  return list;
}

/**
 * Takes an answer of a list reader: a list becomes that reader's last list
 * whether or not anybody still waits for it, since the reader tells its next
 * list as changes from this one.
 */
function take(reader: ListReader, answer: ListAnswer): void {
  const job = jobs.get(answer.job);
  jobs.delete(answer.job);
  if (answer.kind === 'failed') {
    job?.reject(answer.error === 'SyntaxError' ? new SyntaxError(answer.message) : new TypeError(answer.message));
    return;
  }
  try {
    reader.last = applyStretches(reader.last, answer.stretches);
  } catch (error) {
    job?.reject(error as Error);
    return;
  }
  job?.resolve(reader.last);
}

const pageLists = new TransactionLists();
const pageReader: ListReader = { last: [] };

// The worker, once its script runs; null until then, and for good once it fails.
let worker: Worker | null = null;
const workerReader: ListReader = { last: [] };
/** Requests sent to the worker that wait for their answer's head, by job. */
const heads = new Map<number, { resolve(response: Response): void; reject(error: Error): void }>();
/** The answers whose list the worker reads, and that list. */
const workerLists = new WeakMap<Response, Promise<Transaction[]>>();

/** Statuses whose answer has no body, which a Response made with one refuses. */
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function takeFromWorker(answer: ListAnswer | ListFetchAnswer): void {
  if (answer.kind === 'list' || answer.kind === 'failed') {
    take(workerReader, answer);
    return;
  }
  const head = heads.get(answer.job);
  heads.delete(answer.job);
  if (head === undefined) return;
  if (answer.kind === 'unsent') {
    head.reject(new TypeError(answer.message));
    return;
  }
  const { status, body } = answer;
  if (body !== undefined) {
    head.resolve(new Response(NULL_BODY_STATUSES.has(status) ? null : body, { status }));
    return;
  }
  performance.mark(LIST_ANSWER_MARK);
  const response = new Response(null, { status });
  workerLists.set(response, awaitList(answer.job, workerReader));
  head.resolve(response);
}

function startWorker(): void {
  if (typeof Worker === 'undefined') return;
  let started: Worker;
  try {
    started = new Worker(new URL('./transaction-list.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return;
  }
  started.onmessage = (event: MessageEvent<ListAnswer | ListFetchAnswer | { kind: 'ready' }>) => {
    if (event.data.kind === 'ready') worker = started;
    else takeFromWorker(event.data);
  };
  // A worker that cannot load or dies fails the requests and lists it was
  // reading; the page reads the lists after them itself.
  started.onerror = (event) => {
    event.preventDefault();
    worker = null;
    started.terminate();
    const failure = new TypeError('The transaction list could not be read');
    for (const head of heads.values()) head.reject(failure);
    heads.clear();
    for (const [number, job] of jobs) {
      if (job.reader !== workerReader) continue;
      jobs.delete(number);
      job.reject(failure);
    }
  };
}

startWorker();

/**
 * Sends the request for the list: from the list reader's worker once it
 * runs, answered with a response of the status the service gave, whose list
 * `readTransactionList` then gives; from the page until then. Rejects with a
 * TypeError when no answer came, as fetch does.
 */
export function sendListRequest(url: string, init: RequestInit = {}): Promise<Response> {
  const running = worker;
  if (running === null) return fetch(url, init);
  const job = nextJob();
  const request: ListFetch = { kind: 'fetch', job, url, headers: Object.fromEntries(new Headers(init.headers)) };
  return new Promise((resolve, reject) => {
    heads.set(job, { resolve, reject });
    running.postMessage(request);
  });
}

/**
 * The body of a list answer as a checked list of payments: every element a
 * payment under a reference of its own. A payment that the list read before
 * this one (on the same page) holds unchanged keeps its object, so a list
 * that differs by one payment differs by one object. Rejects as
 * `response.json()` does on a body that is no JSON, cut short or lost on the
 * way, and with a TypeError on JSON that is no list of payments. The body of
 * a failure (an error status) is read as `response.json()` reads it.
 */
export async function readTransactionList(response: Response): Promise<unknown> {
  const fromWorker = workerLists.get(response);
  if (fromWorker !== undefined) return fromWorker;
  if (!response.ok || response.body === null) return response.json();
  performance.mark(LIST_ANSWER_MARK);
  const job = nextJob();
  const answered = awaitList(job, pageReader);
  const clock = sliceClock();
  const answer = await pageLists.read(job, response.body, PAGE_PIECE_BYTES, () =>
    clock.due() ? clock.pause() : undefined,
  );
  if (answer !== undefined) take(pageReader, answer);
  return answered;
}
