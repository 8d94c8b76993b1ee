// The service worker: keeps the game's files for offline play. scripts/web writes the build's
// version (a hash of the files below) in place of the placeholder, so each new build is a new
// worker with a cache of its own; the browser notices the changed worker on a visit, fetches the
// new build alongside the running game, and the next start plays it. Old caches go on activate.
'use strict';
const VERSION = '@VR_CACHE_VERSION@';
const CACHE = 'volley-run-' + VERSION;
const FILES = ['./', 'index.html', 'volley-run.js', 'volley-run.wasm', 'volley-run.data',
               'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png',
               'icons/icon-maskable-512.png', 'icons/favicon-32.png'];

self.addEventListener('install', (event) => {
  // 'no-cache' revalidates with the host: files the page just fetched cost a 304, not again.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('volley-run-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The query string carries the game's options, not another file: it is left out of the match.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
