// SPDX-License-Identifier: GPL-2.0-or-later
// A small static server for the page's folder, on the loopback address only:
//   node scripts/serve-web.mjs FOLDER [PORT]      (./run.sh --web; the browser tests import it)
// A file's NAME.br or NAME.gz made by scripts/precompress.mjs goes out in its place, with
// Content-Encoding, to a browser that accepts that encoding; the others get the file itself.
import {createReadStream, statSync} from 'node:fs';
import {createServer} from 'node:http';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.json': 'application/json',
};
const kEncodings = [['br', '.br'], ['gzip', '.gz']];  // the smaller first

function SizeOf(file) {
  try {
    const stat = statSync(file);
    return stat.isFile() ? stat.size : -1;
  } catch {
    return -1;
  }
}

// The encodings an Accept-Encoding header allows (q above 0).
function Accepted(header) {
  const names = new Set();
  for (const part of (header || '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';').map((s) => s.trim());
    const q = parameters.find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) names.add(name);
  }
  return names;
}

function Answer(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, {Allow: 'GET, HEAD'}).end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  } catch {
    response.writeHead(400).end();
    return;
  }
  const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
  if (!file.startsWith(root + path.sep) || SizeOf(file) < 0) {
    response.writeHead(404).end();
    return;
  }
  const headers = {
    'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': 'no-store', 'Vary': 'Accept-Encoding',
  };
  const accepted = Accepted(request.headers['accept-encoding']);
  let sent = file;
  for (const [encoding, ending] of kEncodings) {
    if (accepted.has(encoding) && SizeOf(file + ending) >= 0) {
      sent = file + ending;
      headers['Content-Encoding'] = encoding;
      break;
    }
  }
  headers['Content-Length'] = SizeOf(sent);
  // Set one by one, so that the benchmark can read them back from the response.
  for (const [name, value] of Object.entries(headers)) response.setHeader(name, value);
  response.writeHead(200);
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  createReadStream(sent).on('error', () => response.destroy()).pipe(response);
}

// Resolves to {server, url}; `port` 0 takes a free one.
export function Serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = createServer((request, response) => Answer(root, request, response));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () =>
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port = '8000'] = process.argv.slice(2);
  if (!folder || SizeOf(path.join(folder, 'index.html')) < 0) {
    console.error('usage: node scripts/serve-web.mjs FOLDER [PORT] (FOLDER holding index.html)');
    process.exit(2);
  }
  Serve(folder, Number(port)).then(({url}) => {
    console.log(`Serving ${folder} on ${url} (Ctrl+C ends)`);
  }, (error) => {
    console.error(`serve-web: ${error.message}`);
    process.exit(1);
  });
}
