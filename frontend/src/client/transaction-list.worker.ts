// The list reader's own thread: fetches the day's list when the page asks,
// reads and checks it as it arrives, and answers each list with its changes
// from the one before.
import { fetchList } from './list-fetch';
import type { ListFetch } from './list-fetch';
import { TransactionLists } from './transaction-list';

const lists = new TransactionLists(false);
const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ListFetch>) => void) | null;
  postMessage(message: unknown): void;
};

scope.onmessage = (event) => {
  void fetchList(event.data, lists, (answer) => scope.postMessage(answer));
};
// Tells the page that the script loaded and runs: until then the page reads
// its lists itself.
scope.postMessage({ kind: 'ready' });
