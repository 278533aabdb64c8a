// SPDX-License-Identifier: GPL-2.0-or-later
// The page's service worker: the whole site kept in a cache from the first load on, so that
// the page starts again without the network (a phone offline, the server stopped) and can be
// installed. Each file comes from the network while there is one (a new build shows at once,
// an unchanged file costs the server a 304) and the cache keeps the latest; without the
// network, from the cache.
'use strict';

const kCache = 'silver-lagoon-site';
const kPageFiles = [
  './', 'index.html', 'silver-lagoon-keys.js', 'silver-lagoon-timeline.js',
  'silver-lagoon-page.js', 'silver-lagoon-worker.js',
  'mix-worklet.js', 'silver-lagoon.js', 'silver-lagoon.wasm', 'silver-lagoon.webmanifest', 'icon-192.png',
  'icon-512.png', 'data/files.json',
];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    const data = await (await fetch('data/files.json')).json();
    // The data folder's list names itself too.
    await cache.addAll([...new Set([...kPageFiles, ...data.map((name) => 'data/' + name)])]);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// The cache's name for a file: its address without the page's options (?args=...).
function CacheKey(request) {
  const url = new URL(request.url);
  url.search = '';
  return url.href;
}

async function Answer(request) {
  const cache = await caches.open(kCache);
  const key = CacheKey(request);
  try {
    const response = await fetch(request);
    if (response.ok) {
      // Written again only when it is another version: a load costs the disk nothing new.
      const kept = await cache.match(key);
      const tag = response.headers.get('ETag');
      if (!kept || !tag || kept.headers.get('ETag') !== tag) await cache.put(key, response.clone());
    }
    return response;
  } catch (error) {
    const kept = await cache.match(key);
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const {request} = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(Answer(request));
});
