// SPDX-License-Identifier: GPL-2.0-or-later
// A small static server for the page's folder:
//   node scripts/serve-web.mjs [--lan] FOLDER [PORT]
// (./run.sh --web; the browser tests import it).
// On the loopback address only, unless --lan asks for every interface (to open the page on a
// phone on the same network); then it prints the addresses to open. Only regular files whose
// real place, symlinks resolved, is inside FOLDER are served. A file's NAME.br or NAME.gz made
// by scripts/precompress.mjs goes out in its place, with Content-Encoding, to a browser that
// accepts that encoding; the others get the file itself. Each answer carries an ETag and
// Last-Modified, and a request that names the version it holds gets 304 without the body.
import {createReadStream, realpathSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.txt': 'text/plain; charset=utf-8',
};
const kEncodings = [['br', '.br'], ['gzip', '.gz']];  // the smaller first

// The stat of `file` when it is a regular file whose real place is inside `root` (itself a
// real path), else null.
function FileInside(root, file) {
  try {
    const real = realpathSync(file);
    if (!real.startsWith(root + path.sep)) return null;
    const stat = statSync(real);
    return stat.isFile() ? {file: real, stat} : null;
  } catch {
    return null;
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

// One version of one representation: its size and time, and the encoding (the .br and the
// plain file are two representations of one address).
function EntityTag(stat, encoding) {
  const version = `${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}`;
  return `"${version}${encoding ? '-' + encoding : ''}"`;
}

// Whether the request already holds this version: If-None-Match decides when given, else
// If-Modified-Since, to the second as HTTP dates go.
function Unchanged(request, tag, stat) {
  const match = request.headers['if-none-match'];
  if (match !== undefined) {
    return match.trim() === '*' ||
        match.split(',').some((candidate) => candidate.trim().replace(/^W\//, '') === tag);
  }
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(stat.mtimeMs / 1000) * 1000 <= since;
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
  const asked = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
  const found = FileInside(root, asked);
  if (!found) {
    response.writeHead(404).end();
    return;
  }
  const headers = {
    'Content-Type': kTypes[path.extname(asked)] || 'application/octet-stream',
    // Kept, but asked about again each time: a new build shows at once, an old one costs a 304.
    'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding',
  };
  const accepted = Accepted(request.headers['accept-encoding']);
  let sent = found;
  let sent_encoding = null;
  for (const [encoding, ending] of kEncodings) {
    const encoded = accepted.has(encoding) && FileInside(root, asked + ending);
    if (encoded) {
      sent = encoded;
      sent_encoding = encoding;
      headers['Content-Encoding'] = encoding;
      break;
    }
  }
  const tag = EntityTag(sent.stat, sent_encoding);
  headers['ETag'] = tag;
  headers['Last-Modified'] = sent.stat.mtime.toUTCString();
  const unchanged = Unchanged(request, tag, sent.stat);
  if (!unchanged) headers['Content-Length'] = sent.stat.size;
  // Set one by one, so that the benchmark can read them back from the response.
  for (const [header, value] of Object.entries(headers)) response.setHeader(header, value);
  response.writeHead(unchanged ? 304 : 200);
  if (unchanged || request.method === 'HEAD') {
    response.end();
    return;
  }
  if (sent.stat.size === 0) {
    response.end();
    return;
  }
  // No byte past the length announced, even when the file grows while it goes out: on a
  // connection kept open, one more would be read as the start of the next answer.
  createReadStream(sent.file, {start: 0, end: sent.stat.size - 1})
      .on('error', () => response.destroy()).pipe(response);
}

// The addresses other machines reach this one at, as the page's address on each.
function NetworkUrls(port) {
  return Object.values(os.networkInterfaces()).flat()
      .filter((address) => address.family === 'IPv4' && !address.internal)
      .map((address) => `http://${address.address}:${port}/`);
}

// Resolves to {server, url, network_urls}; `port` 0 takes a free one. With `lan` it listens on
// every interface, and network_urls lists the addresses to open from another machine.
export function Serve(folder, port = 0, {lan = false} = {}) {
  const root = realpathSync(path.resolve(folder));
  const server = createServer((request, response) => Answer(root, request, response));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, lan ? '0.0.0.0' : '127.0.0.1', () => {
      const bound = server.address().port;
      resolve({server, url: `http://127.0.0.1:${bound}/`,
               network_urls: lan ? NetworkUrls(bound) : []});
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const words = process.argv.slice(2);
  const lan = words[0] === '--lan';
  const [folder, port = '8000', ...rest] = lan ? words.slice(1) : words;
  let root = null;
  try {
    root = realpathSync(path.resolve(folder || '.'));
  } catch { /* no such folder: the usage below */ }
  if (!folder || folder.startsWith('-') || rest.length > 0 || !/^\d+$/.test(port) || !root ||
      !FileInside(root, path.join(root, 'index.html'))) {
    console.error('usage: node scripts/serve-web.mjs [--lan] FOLDER [PORT]' +
                  ' (FOLDER holding index.html)');
    process.exit(2);
  }
  Serve(folder, Number(port), {lan}).then(({url, network_urls}) => {
    console.log(`Serving ${folder} on ${url} (Ctrl+C ends)`);
    if (lan) {
      console.log('On every network interface, for a phone on the same network:');
      for (const address of network_urls) console.log(`  ${address}`);
      if (network_urls.length === 0) console.log('  (this machine has no network address now)');
    }
  }, (error) => {
    console.error(`serve-web: ${error.message}`);
    process.exit(1);
  });
}
