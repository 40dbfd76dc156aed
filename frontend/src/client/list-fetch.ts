// The list reader's own request for the day's list: sent from the worker, so
// that the body of a list of thousands of payments never passes through the
// page's thread, and read there as it arrives.
import { TransactionLists } from './transaction-list';
import type { ListAnswer } from './transaction-list';

/** The page asks the worker for the list at `url`, with the request's headers (the sign-in's token among them). */
export interface ListFetch {
  kind: 'fetch';
  job: number;
  url: string;
  headers: Record<string, string>;
}

/**
 * What the worker tells the page of a list request besides the list itself:
 * the answer's status once its head has come (with the whole body, for an
 * answer that is no list: an error status or no body), or the failure of
 * the request before any answer, with the platform's message.
 */
export type ListFetchAnswer =
  | { kind: 'head'; job: number; status: number; body?: Uint8Array<ArrayBuffer> | null }
  | { kind: 'unsent'; job: number; message: string };

/**
 * Sends `request` and reads its answer into `lists`, telling `tell` the
 * head, then the list (or why it is none), as ListAnswer does. A body lost
 * on the way fails the list with a TypeError, as `response.json()` would.
 */
export async function fetchList(
  request: ListFetch,
  lists: TransactionLists,
  tell: (answer: ListFetchAnswer | ListAnswer) => void,
): Promise<void> {
  const { job } = request;
  let response: Response;
  try {
    response = await fetch(request.url, { headers: request.headers });
  } catch (error) {
    tell({ kind: 'unsent', job, message: (error as Error).message });
    return;
  }
  if (!response.ok || response.body === null) {
    let body: Uint8Array<ArrayBuffer> | null = null;
    try {
      body = response.body === null ? null : new Uint8Array(await response.arrayBuffer());
    } catch {
      // A body lost on the way reads as none: the status says what failed.
    }
    tell({ kind: 'head', job, status: response.status, body });
    return;
  }
  tell({ kind: 'head', job, status: response.status });
  const answer = await lists.read(job, response.body);
  if (answer !== undefined) tell(answer);
}
