// @ts-check
// A stand-in for the Collections service: the five operations of the desk's
// contract over plain HTTP on loopback, CORS for one allowed origin, payments
// under an Idempotency-Key recorded once as the real service does, and a
// control path (/__stand-in/…) through which a test resets the data, holds
// answers back, or makes the service stop answering altogether. Every call
// needs a bearer token that the stand-in authority issued and has not
// revoked; any other is answered 401, as a service that checks tokens does.
import { createServer } from 'node:http';
import { listenOnLoopback } from './listen-on-loopback.mjs';
import { seedInvoices, shiftOf } from './stand-in-data.mjs';

const CHANNELS = new Set(['cash', 'card', 'momo']);
const IDEMPOTENCY_KEY = /^[\x21-\x7e]{1,255}$/;

/**
 * @param {{ allowOrigin: string, authority: import('./stand-in-authority.mjs').StandInAuthority }} options
 * @returns {Promise<{ url: string, close: () => Promise<void> }>}
 */
export async function startStandInService({ allowOrigin, authority }) {
  const state = {
    invoices: seedInvoices(),
    /** @type {Array<Record<string, unknown>>} */
    transactions: [],
    answering: true,
    delayMs: 0,
    /** @type {string[]} */
    requests: [],
    /** Every request received, preflights and refused ones included, as JSON text of method, URL, headers and body. */
    /** @type {string[]} */
    wire: [],
    /** Idempotency keys: the payment each was recorded with, and its transaction. */
    keys: /** @type {Map<string, { payment: string, transaction: Record<string, unknown> }>} */ (new Map()),
  };

  /** @param {{ shift?: number, agent?: string, foreignEvery?: number, patientName?: string }} options */
  function reset({ shift = 0, agent = 'e.kpodo', foreignEvery = 12, patientName } = {}) {
    state.invoices = seedInvoices();
    if (patientName !== undefined) for (const invoice of state.invoices) invoice.patientName = patientName;
    state.transactions = shiftOf(shift, agent, foreignEvery);
    state.answering = true;
    state.delayMs = 0;
    state.requests = [];
    state.wire = [];
    state.keys = new Map();
    authority.reset();
  }

  /**
   * A payment under an Idempotency-Key: the same payment again is answered
   * with the transaction recorded first (200), another payment under the key
   * with 422; a refused payment keeps no key.
   * @param {any} body
   * @param {string[] | undefined} keyFields every Idempotency-Key field of the request
   * @returns {[number, unknown]}
   */
  function recordKeyedPayment(body, keyFields) {
    if (keyFields === undefined) return recordPayment(body);
    const key = keyFields[0] ?? '';
    if (keyFields.length !== 1 || !IDEMPOTENCY_KEY.test(key)) return [400, { error: 'Malformed Idempotency-Key' }];
    const payment = JSON.stringify([body?.invoiceId, body?.channel, body?.amount, body?.reference, body?.agent]);
    const earlier = state.keys.get(key);
    if (earlier !== undefined) {
      return earlier.payment === payment
        ? [200, earlier.transaction]
        : [422, { error: 'This Idempotency-Key was already used for another payment' }];
    }
    const [status, transaction] = recordPayment(body);
    if (status === 201) state.keys.set(key, { payment, transaction: /** @type {any} */ (transaction) });
    return [status, transaction];
  }

  /** @returns {[number, unknown]} */
  function recordPayment(/** @type {any} */ body) {
    const invoice = state.invoices.find((candidate) => candidate.id === body?.invoiceId);
    if (invoice === undefined) return [404, { error: `No invoice ${String(body?.invoiceId)}` }];
    if (!CHANNELS.has(body.channel)) return [400, { error: `Unknown channel ${String(body.channel)}` }];
    if (typeof body.amount !== 'number' || !(body.amount > 0)) return [400, { error: 'Amount must be above zero' }];
    const transaction = {
      id: `TXN-${String(state.transactions.length + 1).padStart(5, '0')}`,
      invoiceId: invoice.id,
      patientName: invoice.patientName,
      patientId: invoice.patientId,
      service: invoice.service,
      channel: body.channel,
      reference: String(body.reference ?? ''),
      amount: body.amount,
      agent: String(body.agent ?? ''),
      time: new Date().toISOString(),
    };
    state.transactions.push(transaction);
    return [201, transaction];
  }

  /**
   * @param {string} method
   * @param {string} path
   * @param {unknown} body
   * @param {string[] | undefined} keyFields
   * @returns {[number, unknown]}
   */
  function answer(method, path, body, keyFields) {
    const segments = path.split('/').slice(1);
    if (segments[0] !== 'api') return [404, { error: 'Not found' }];
    const [, collection, key, ...rest] = segments;
    if (rest.length > 0) return [404, { error: 'Not found' }];
    if (method === 'GET' && collection === 'invoices' && key !== undefined) {
      const query = decodeURIComponent(key).trim();
      const invoice = state.invoices.find((candidate) => candidate.id === query || candidate.patientId === query);
      return invoice ? [200, invoice] : [404, { error: `No invoice matches ${query}` }];
    }
    if (collection === 'transactions' && key === undefined) {
      // Newest first, as the Collections service lists them.
      if (method === 'GET') return [200, [...state.transactions].reverse()];
      if (method === 'POST') return recordKeyedPayment(body, keyFields);
    }
    if (method === 'GET' && collection === 'transactions' && key !== undefined) {
      const reference = decodeURIComponent(key).trim();
      const transaction = state.transactions.find((candidate) => candidate.id === reference);
      return transaction ? [200, transaction] : [404, { error: `No transaction with reference ${reference}` }];
    }
    if (method === 'GET' && collection === 'summary' && key === undefined) {
      const total = state.transactions.reduce((sum, t) => sum + Number(t.amount), 0);
      return [200, { count: state.transactions.length, total }];
    }
    return [404, { error: 'Not found' }];
  }

  function control(/** @type {string} */ action, /** @type {any} */ body) {
    if (action === 'reset') reset(body ?? {});
    else if (action === 'answering') state.answering = body?.answering === true;
    else if (action === 'delay') state.delayMs = Number(body?.ms ?? 0);
    else if (action === 'revoke') authority.revokeAll();
    else if (action === 'authority') authority.setAnswering(body?.answering === true);
    else if (action !== 'requests') return [404, { error: `No control ${action}` }];
    return [
      200,
      {
        requests: state.requests,
        answering: state.answering,
        wire: state.wire,
        tokenRequests: authority.requests().map((r) => JSON.stringify(r)),
      },
    ];
  }

  /** Whether the request carries a token the authority issued and has not revoked. */
  function authorised(/** @type {import('node:http').IncomingMessage} */ request) {
    const match = /^Bearer ([\x21-\x7e]+)$/.exec(request.headers.authorization ?? '');
    return match !== null && authority.issued(match[1] ?? '');
  }

  const server = createServer((request, response) => {
    const chunks = /** @type {Buffer[]} */ ([]);
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      const path = (request.url ?? '/').split('?')[0] ?? '/';
      const method = request.method ?? 'GET';
      const text = Buffer.concat(chunks).toString('utf8');
      let json;
      try {
        json = text === '' ? undefined : JSON.parse(text);
      } catch {
        send(response, 400, { error: 'The body is not JSON' }, corsHeaders(request.headers.origin, allowOrigin));
        return;
      }
      if (path.startsWith('/__stand-in/')) {
        send(response, ...control(path.slice('/__stand-in/'.length), json));
        return;
      }
      state.wire.push(JSON.stringify({ method, url: request.url, headers: request.headers, body: text }));
      // "Not answering" looks to the browser like a dropped connection, the
      // way a service that went away mid-shift would.
      if (!state.answering) {
        request.socket.destroy();
        return;
      }
      const cors = corsHeaders(request.headers.origin, allowOrigin);
      if (method === 'OPTIONS') {
        response.writeHead(cors ? 204 : 403, cors ?? {}).end();
        return;
      }
      if (!authorised(request)) {
        send(
          response,
          401,
          { error: 'Sign in again' },
          { ...cors, 'WWW-Authenticate': 'Bearer error="invalid_token"' },
        );
        return;
      }
      state.requests.push(`${method} ${path}${method === 'POST' ? ` ${text}` : ''}`);
      let [status, body] = [500, /** @type {unknown} */ ({ error: 'Stand-in failure' })];
      try {
        [status, body] = answer(method, path, json, request.headersDistinct['idempotency-key']);
      } catch (error) {
        [status, body] = [400, { error: /** @type {Error} */ (error).message }];
      }
      setTimeout(() => send(response, status, body, cors), state.delayMs);
    });
  });
  reset();
  return listenOnLoopback(server);
}

/** @param {string | undefined} origin @param {string} allowOrigin */
function corsHeaders(origin, allowOrigin) {
  if (origin !== allowOrigin) return null;
  return {
    'Access-Control-Allow-Origin': allowOrigin,
    'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
    'Access-Control-Allow-Headers': 'Content-Type, Idempotency-Key, Authorization',
    Vary: 'Origin',
  };
}

/**
 * @param {import('node:http').ServerResponse} response
 * @param {number} status
 * @param {unknown} body
 * @param {Record<string, string> | null} [extraHeaders]
 */
function send(response, status, body, extraHeaders = null) {
  const text = JSON.stringify(body);
  response.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', ...(extraHeaders ?? {}) });
  response.end(text);
}
