// @ts-check
// Serves a built copy of the desk's document from a folder on loopback, the
// way the desktop window serves its embedded files: every path is a file of
// the build, "/" is the page, anything else is 404.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { listenOnLoopback } from './listen-on-loopback.mjs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
};

/**
 * @param {string} folder the build output to serve
 * @returns {Promise<{ url: string, close: () => Promise<void> }>}
 */
export async function startStaticServer(folder) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    try {
      const pathname = decodeURIComponent((request.url ?? '/').split('?')[0] ?? '/');
      const file = path.resolve(root, `.${pathname === '/' ? '/index.html' : pathname}`);
      if (!file.startsWith(root + path.sep)) throw new Error('outside the build');
      const body = await readFile(file);
      const type = TYPES[/** @type {keyof typeof TYPES} */ (path.extname(file))] ?? 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return listenOnLoopback(server);
}
