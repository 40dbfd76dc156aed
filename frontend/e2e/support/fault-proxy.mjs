// @ts-check
// A proxy on loopback between the desk and the Collections service that can
// lose answers: while armed, it forwards each payment (POST /api/transactions)
// to the service, waits for the whole answer, and then drops the browser's
// connection without a byte of it, as a network that fails at the worst
// moment would. It can also hand the browser another body than the service
// gave, or hold an answer back, through one rewriting hook. Everything else
// passes through untouched.
import { createServer, request as forward } from 'node:http';
import { listenOnLoopback } from './listen-on-loopback.mjs';

// Hop-by-hop headers belong to one connection and are not passed on.
const HOP_BY_HOP = new Set(['connection', 'keep-alive', 'transfer-encoding', 'upgrade', 'proxy-connection']);

/** @param {import('node:http').IncomingHttpHeaders} headers */
function endToEnd(headers) {
  return Object.fromEntries(Object.entries(headers).filter(([name]) => !HOP_BY_HOP.has(name)));
}

/**
 * Given the request and the service's whole answer body, the body the browser
 * gets instead, or undefined to pass the answer on as it is. It may take its
 * time: the answer waits for it.
 * @typedef {(request: { method: string, path: string }, body: string) =>
 *   string | undefined | Promise<string | undefined>} AnswerRewrite
 */

/**
 * @param {string} upstreamUrl the service's origin
 * @returns {Promise<{ url: string, loseAnswers: (on: boolean) => void,
 *   rewriteAnswers: (rewrite: AnswerRewrite | null) => void,
 *   stats: () => { paymentsForwarded: number, answersLost: number }, close: () => Promise<void> }>}
 */
export async function startFaultProxy(upstreamUrl) {
  const upstream = new URL(upstreamUrl);
  const state = {
    losing: false,
    /** @type {AnswerRewrite | null} */
    rewrite: null,
    paymentsForwarded: 0,
    answersLost: 0,
  };

  const server = createServer((request, response) => {
    const path = (request.url ?? '').split('?')[0] ?? '';
    const isPayment = request.method === 'POST' && path === '/api/transactions';
    const outgoing = forward(
      {
        host: upstream.hostname,
        port: upstream.port,
        method: request.method,
        path: request.url,
        headers: { ...endToEnd(request.headers), host: upstream.host },
      },
      (answer) => {
        const chunks = /** @type {Buffer[]} */ ([]);
        answer.on('data', (chunk) => chunks.push(chunk));
        answer.on('end', async () => {
          if (isPayment && state.losing) {
            state.answersLost += 1;
            request.socket.destroy();
            return;
          }
          let body = Buffer.concat(chunks);
          const headers = endToEnd(answer.headers);
          const replaced = await state.rewrite?.({ method: request.method ?? 'GET', path }, body.toString('utf8'));
          if (replaced !== undefined) {
            body = Buffer.from(replaced, 'utf8');
            headers['content-length'] = String(body.length);
          }
          response.writeHead(answer.statusCode ?? 502, headers).end(body);
        });
      },
    );
    outgoing.on('error', () => request.socket.destroy());
    if (isPayment) state.paymentsForwarded += 1;
    request.pipe(outgoing);
  });

  const listening = await listenOnLoopback(server);
  return {
    url: listening.url,
    loseAnswers: (on) => {
      state.losing = on;
    },
    rewriteAnswers: (rewrite) => {
      state.rewrite = rewrite;
    },
    stats: () => ({ paymentsForwarded: state.paymentsForwarded, answersLost: state.answersLost }),
    close: listening.close,
  };
}
