// Keeps the page working offline once it has been opened: every file of the page that comes
// from the server is kept in the page's cache, and used when the network cannot be had. The
// network comes first, so a page built anew is seen at once; nothing is sent anywhere else.
'use strict';
const CACHE = 'lexideck-page';
const FILES = ['./', 'index.html', 'lexideck.css', 'page.js', 'lexideck.js', 'lexideck.wasm',
               'lexideck.data', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
                      .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then(function (cache) { return cache.put(request, copy); });
    }
    return response;
  }).catch(function () {
    return caches.match(request, { ignoreSearch: true }).then(function (kept) {
      return kept || Response.error();
    });
  }));
});
