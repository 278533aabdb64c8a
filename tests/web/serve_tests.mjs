// SPDX-License-Identifier: GPL-2.0-or-later
// The page's server (scripts/serve-web.mjs) on a folder of its own, asked over the loopback
// address only: it serves the real files inside the folder and nothing a symlink or a path
// leads to outside it, answers 304 for a version the browser holds, and listens on every
// interface only when asked to.
import assert from 'node:assert/strict';
import {mkdirSync, mkdtempSync, rmSync, symlinkSync, utimesSync, writeFileSync} from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {Serve} from '../../scripts/serve-web.mjs';

let top = null;      // the test's own folder: the site and a folder beside it
let served = null;

// A raw request (fetch would tidy the path), to the loopback address.
function Get(url_path, headers = {}, method = 'GET') {
  const {port} = served.server.address();
  return new Promise((resolve, reject) => {
    const request = http.request({host: '127.0.0.1', port, path: url_path, method, headers},
                                 (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                        body: Buffer.concat(chunks).toString()}));
    });
    request.on('error', reject);
    request.end();
  });
}

before(async () => {
  top = mkdtempSync(path.join(os.tmpdir(), 'silver-lagoon-serve-'));
  const site = path.join(top, 'site');
  const outside = path.join(top, 'outside');
  mkdirSync(path.join(site, 'data'), {recursive: true});
  mkdirSync(outside);
  writeFileSync(path.join(site, 'index.html'), '<p>page</p>');
  writeFileSync(path.join(site, 'page.js'), 'plain');
  writeFileSync(path.join(site, 'page.js.br'), 'brotli');
  writeFileSync(path.join(site, 'data', 'tune.gdm'), 'tune');
  writeFileSync(path.join(site, 'empty.txt'), '');
  writeFileSync(path.join(outside, 'secret.txt'), 'secret');
  symlinkSync(path.join(outside, 'secret.txt'), path.join(site, 'secret.txt'));
  symlinkSync(outside, path.join(site, 'elsewhere'));
  symlinkSync(path.join(site, 'data', 'tune.gdm'), path.join(site, 'tune-link.gdm'));
  // An encoded twin that leads outside is not sent in the file's place.
  writeFileSync(path.join(site, 'other.js'), 'other');
  symlinkSync(path.join(outside, 'secret.txt'), path.join(site, 'other.js.br'));
  served = await Serve(site);
});

after(() => {
  if (served) served.server.close();
  if (top) rmSync(top, {recursive: true, force: true});
});

test('what is served and what is refused', async () => {
  const cases = [
    {path: '/', status: 200, body: '<p>page</p>'},
    {path: '/data/tune.gdm', status: 200, body: 'tune'},
    {path: '/tune-link.gdm', status: 200, body: 'tune'},  // a symlink that stays inside
    {path: '/empty.txt', status: 200, body: ''},
    {path: '/secret.txt', status: 404},
    {path: '/elsewhere/secret.txt', status: 404},
    {path: '/../outside/secret.txt', status: 404},
    {path: '/%2e%2e/outside/secret.txt', status: 404},
    {path: '/data', status: 404},  // a folder
    {path: '/missing.js', status: 404},
    {path: '/%zz', status: 400},
  ];
  for (const {path: asked, status, body} of cases) {
    const answer = await Get(asked);
    assert.equal(answer.status, status, asked);
    if (body !== undefined) assert.equal(answer.body, body, asked);
    assert.ok(!answer.body.includes('secret'), asked);
  }
  const other = await Get('/other.js', {'Accept-Encoding': 'br'});
  assert.deepEqual([other.body, other.headers['content-encoding']], ['other', undefined]);
  assert.equal((await Get('/', {}, 'POST')).status, 405);
});

test('a version the browser holds gets 304, each encoding its own', async () => {
  const plain = await Get('/page.js');
  const brotli = await Get('/page.js', {'Accept-Encoding': 'gzip, br'});
  assert.deepEqual([plain.body, brotli.body, brotli.headers['content-encoding']],
                   ['plain', 'brotli', 'br']);
  assert.ok(plain.headers.etag && brotli.headers.etag);
  assert.notEqual(plain.headers.etag, brotli.headers.etag);
  assert.ok(plain.headers['last-modified']);

  const cases = [
    {headers: {'If-None-Match': plain.headers.etag}, status: 304},
    {headers: {'If-None-Match': `"other", W/${plain.headers.etag}`}, status: 304},
    {headers: {'If-None-Match': brotli.headers.etag}, status: 200},  // the other encoding's
    {headers: {'If-None-Match': brotli.headers.etag, 'Accept-Encoding': 'br'}, status: 304},
    {headers: {'If-Modified-Since': plain.headers['last-modified']}, status: 304},
    {headers: {'If-Modified-Since': 'Thu, 01 Jan 1998 00:00:00 GMT'}, status: 200},
    // If-None-Match decides when both are given.
    {headers: {'If-None-Match': '"other"', 'If-Modified-Since': plain.headers['last-modified']},
     status: 200},
  ];
  for (const {headers, status} of cases) {
    const answer = await Get('/page.js', headers);
    assert.equal(answer.status, status, JSON.stringify(headers));
    assert.equal(answer.body, status === 304 ? '' : answer.body);
  }

  // A new build of the file is a new version.
  const site = path.join(top, 'site');
  writeFileSync(path.join(site, 'page.js'), 'plain, rebuilt');
  const later = new Date(Date.now() + 10000);
  utimesSync(path.join(site, 'page.js'), later, later);
  const rebuilt = await Get('/page.js', {'If-None-Match': plain.headers.etag});
  assert.deepEqual([rebuilt.status, rebuilt.body], [200, 'plain, rebuilt']);
});

test('every interface only when asked', async () => {
  assert.equal(served.server.address().address, '127.0.0.1');
  assert.deepEqual(served.network_urls, []);
  const lan = await Serve(path.join(top, 'site'), 0, {lan: true});
  try {
    assert.equal(lan.server.address().address, '0.0.0.0');
    const {port} = lan.server.address();
    for (const url of lan.network_urls) assert.match(url, new RegExp(`^http://[0-9.]+:${port}/$`));
    const answer = await fetch(lan.url);  // the loopback address: nothing leaves this machine
    assert.equal(await answer.text(), '<p>page</p>');
  } finally {
    lan.server.close();
  }
});
