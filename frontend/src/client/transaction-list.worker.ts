// The list reader's own thread: reads and checks the bodies of list answers
// that the page hands it as they arrive, and answers each list with its
// changes from the one before.
import { TransactionLists } from './transaction-list';
import type { ListRequest } from './transaction-list';

const lists = new TransactionLists(false);
const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ListRequest>) => void) | null;
  postMessage(message: unknown): void;
};

scope.onmessage = (event) => {
  const answer = lists.handle(event.data);
  if (answer !== undefined) scope.postMessage(answer);
};
// Tells the page that the script loaded and runs: until then the page reads
// its lists itself.
scope.postMessage({ kind: 'ready' });
