// SPDX-License-Identifier: GPL-2.0-or-later
// node scripts/precompress.mjs FOLDER: writes NAME.br and NAME.gz beside every file of FOLDER
// (and below) of 512 bytes or more that they make smaller, for a server that sends them as they
// are with Content-Encoding (scripts/serve-web.mjs, nginx's gzip_static, ...). Both at their
// strongest settings: they are made once, at build time.
import {readdirSync, readFileSync, statSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

const kSmallest = 512;
const kEncodings = [
  ['.br', (bytes) => brotliCompressSync(bytes, {params: {
    [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
    [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
  }})],
  ['.gz', (bytes) => gzipSync(bytes, {level: 9})],
];

function Precompress(folder) {
  for (const name of readdirSync(folder)) {
    const file = path.join(folder, name);
    if (statSync(file).isDirectory()) {
      Precompress(file);
      continue;
    }
    if (kEncodings.some(([ending]) => name.endsWith(ending))) continue;
    const bytes = readFileSync(file);
    if (bytes.length < kSmallest) continue;  // the response's headers outweigh any saving
    for (const [ending, Compress] of kEncodings) {
      const packed = Compress(bytes);
      if (packed.length < bytes.length) writeFileSync(file + ending, packed);
    }
  }
}

if (process.argv.length !== 3) {
  console.error('usage: node scripts/precompress.mjs FOLDER');
  process.exit(2);
}
Precompress(process.argv[2]);
