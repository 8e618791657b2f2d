// The page's service worker: the whole build in one cache named for its content, so the
// game opens and plays with no network once it has been loaded, and files of two builds
// never mix. web/make_sw.py writes the version and the file list at build time.
'use strict';
const CACHE = 'spotfake-@VERSION@';
const FILES = @FILES@;

// A new build caches all of its files (from the network, never the browser's own cache)
// and takes over at once; a page still loading under the old one reloads (index.html).
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

// Every other build's cache goes.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith('spotfake-') && key !== CACHE)
      .map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

// The build's files from its cache; anything else (settings.json, the deployment's own)
// from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
