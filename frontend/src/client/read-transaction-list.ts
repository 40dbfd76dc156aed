// Hands the body of a list answer to the list reader as it arrives: to a
// worker of its own once that has started, so that neither the parse nor the
// checks of a list of thousands of payments take the page's thread, and on
// the page's thread, in short slices, until then or where no worker starts.
import { sliceClock } from './next-task';
import { applyStretches, TransactionLists } from './transaction-list';
import type { ListAnswer, ListRequest } from './transaction-list';
import type { Transaction } from './records';

/** The longest piece of a body read on the page's own thread at once: about a millisecond's work. */
const PAGE_PIECE_BYTES = 32_768;

/** One place that reads lists, and the last list it answered, which its next answer changes. */
interface ListReader {
  send(request: ListRequest): void;
  bytes(job: number, bytes: Uint8Array): Promise<void>;
  last: Transaction[];
}

interface Job {
  reader: ListReader;
  resolve(list: Transaction[]): void;
  reject(error: Error): void;
}

const jobs = new Map<number, Job>();
let lastJob = 0;

/**
 * Takes an answer of the list reader: a list becomes that reader's last
 * list whether or not anybody still waits for it, since the reader tells
 * its next list as changes from this one.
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
const pageReader: ListReader = {
  last: [],
  send(request) {
    const answer = pageLists.handle(request);
    if (answer !== undefined) take(pageReader, answer);
  },
  async bytes(job, bytes) {
    const clock = sliceClock();
    for (let at = 0; at < bytes.length && jobs.has(job); at += PAGE_PIECE_BYTES) {
      pageReader.send({ kind: 'bytes', job, bytes: bytes.subarray(at, at + PAGE_PIECE_BYTES) });
      if (clock.due()) await clock.pause();
    }
  },
};

/** The worker's reader once its script has started, null until then and for good once it fails. */
let workerReader: ListReader | null = null;

function startWorker(): void {
  if (typeof Worker === 'undefined') return;
  let worker: Worker;
  try {
    worker = new Worker(new URL('./transaction-list.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return;
  }
  const reader: ListReader = {
    last: [],
    send: (request) => worker.postMessage(request),
    bytes(job, bytes) {
      // The bytes move to the worker rather than being copied.
      worker.postMessage({ kind: 'bytes', job, bytes }, [bytes.buffer]);
      return Promise.resolve();
    },
  };
  worker.onmessage = (event: MessageEvent<ListAnswer | { kind: 'ready' }>) => {
    if (event.data.kind === 'ready') workerReader = reader;
    else take(reader, event.data);
  };
  // A worker that cannot load or dies fails the lists it was reading; the
  // page reads the lists after them itself.
  worker.onerror = (event) => {
    event.preventDefault();
    workerReader = null;
    worker.terminate();
    for (const [number, job] of jobs) {
      if (job.reader !== reader) continue;
      jobs.delete(number);
      job.reject(new Error('The transaction list could not be read'));
    }
  };
}

startWorker();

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
  if (!response.ok || response.body === null) return response.json();
  const reader = workerReader ?? pageReader;
  lastJob += 1;
  const job = lastJob;
  const answered = new Promise<Transaction[]>((resolve, reject) => jobs.set(job, { reader, resolve, reject }));
  // Handled here already, since the list can fail while the body is still read.
  answered.catch(() => undefined);
  reader.send({ kind: 'begin', job });
  const body = response.body.getReader();
  try {
    for (;;) {
      const { done, value } = await body.read();
      if (done) break;
      await reader.bytes(job, value);
      // A list that has failed is not read further.
      if (!jobs.has(job)) break;
    }
  } catch (error) {
    jobs.delete(job);
    reader.send({ kind: 'cancel', job });
    throw error;
  }
  if (jobs.has(job)) reader.send({ kind: 'end', job });
  else void body.cancel().catch(() => undefined);
  return answered;
}
